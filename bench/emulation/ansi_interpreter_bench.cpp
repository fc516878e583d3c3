// Throughput of the escape interpreter with the text screen behind it, against a general-purpose
// VT library fed the same board-like stream in the same run (an 80x25 screen, 4 KiB writes).
// At the end the ratio of the two is printed, with the interpreter's own speed (no screen writes).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

extern "C" {
#include <vterm.h>
}

#include "bench/emulation/bbs_stream.h"
#include "emulation/ansi_interpreter.h"
#include "emulation/ansi_text_screen.h"
#include "platform/screen.h"

namespace {

constexpr size_t kStreamBytes = 64u << 20;
constexpr size_t kReferenceChunk = 4096;

const std::string& bbsStream() {
  static const std::string stream = korv::bench::generateBbsStream(kStreamBytes, 1994);
  return stream;
}

const std::string& plainStream() {
  static const std::string stream = korv::bench::generatePlainStream(kStreamBytes, 1994);
  return stream;
}

void runInterpreter(benchmark::State& state, const std::string& stream) {
  for (auto _ : state) {
    korv::Screen screen;
    korv::AnsiTextScreen target(screen);
    korv::AnsiInterpreter ansi(target);
    for (char ch : stream) {
      auto c = static_cast<uint8_t>(ch);
      if (!ansi.ansiFeed(c)) screen.write(c);
    }
    benchmark::DoNotOptimize(screen.video().data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

// The interpreter alone: what it does not consume is only counted, so the text screen's own cost
// (writing glyphs, wrapping, scrolling) is left out.
void runInterpreterOnly(benchmark::State& state, const std::string& stream) {
  for (auto _ : state) {
    korv::Screen screen;
    korv::AnsiTextScreen target(screen);
    korv::AnsiInterpreter ansi(target);
    size_t shown = 0;
    for (char ch : stream) shown += !ansi.ansiFeed(static_cast<uint8_t>(ch));
    benchmark::DoNotOptimize(shown);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

void runReference(benchmark::State& state, const std::string& stream) {
  for (auto _ : state) {
    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    for (size_t at = 0; at < stream.size(); at += kReferenceChunk) {
      size_t n = std::min(kReferenceChunk, stream.size() - at);
      vterm_input_write(vt, stream.data() + at, n);
    }
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
    benchmark::DoNotOptimize(cell);
    vterm_free(vt);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

void BM_AnsiInterpreter_Bbs(benchmark::State& state) { runInterpreter(state, bbsStream()); }
void BM_Libvterm_Bbs(benchmark::State& state) { runReference(state, bbsStream()); }
void BM_InterpreterOnly_Bbs(benchmark::State& state) { runInterpreterOnly(state, bbsStream()); }
void BM_InterpreterOnly_Plain(benchmark::State& state) { runInterpreterOnly(state, plainStream()); }
void BM_AnsiInterpreter_Plain(benchmark::State& state) { runInterpreter(state, plainStream()); }
void BM_Libvterm_Plain(benchmark::State& state) { runReference(state, plainStream()); }

BENCHMARK(BM_AnsiInterpreter_Bbs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm_Bbs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpreterOnly_Bbs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnsiInterpreter_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpreterOnly_Plain)->Unit(benchmark::kMillisecond);

// Prints MB/s of each benchmark and the interpreter's speed as a multiple of the reference's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto rate = run.counters.find("bytes_per_second");
      if (rate != run.counters.end() && run.run_type == Run::RT_Iteration)
        rates_[run.benchmark_name()] = rate->second.value / 1e6;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* stream : {"Bbs", "Plain"}) {
      std::string ours = std::string("BM_AnsiInterpreter_") + stream;
      std::string theirs = std::string("BM_Libvterm_") + stream;
      if (!rates_.count(ours) || !rates_.count(theirs)) continue;
      std::printf("%-5s stream: interpreter and screen %.1f MB/s, libvterm %.1f MB/s, ratio %.2f",
                  stream, rates_[ours], rates_[theirs], rates_[ours] / rates_[theirs]);
      std::string alone = std::string("BM_InterpreterOnly_") + stream;
      if (rates_.count(alone)) std::printf("; interpreter alone %.1f MB/s", rates_[alone]);
      std::printf(" (MB = 10^6 bytes)\n");
    }
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
