// Throughput of the escape interpreter with the text screen behind it, against a general-purpose
// VT library fed the same board-like stream in the same run (an 80x25 screen, 4 KiB writes).
// At the end the ratio of the two is printed, with the interpreter's own speed (no screen writes).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>


#include "bench/emulation/bbs_stream.h"
#include "bench/emulation/libvterm_reference.h"
#include "emulation/ansi_interpreter.h"
#include "emulation/ansi_text_screen.h"
#include "platform/screen.h"

namespace {

constexpr size_t kStreamBytes = 64u << 20;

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
    korv::AnsiOutput output;
    korv::AnsiInterpreter ansi(target, output);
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
    korv::AnsiOutput output;
    korv::AnsiInterpreter ansi(target, output);
    size_t shown = 0;
    for (char ch : stream) shown += !ansi.ansiFeed(static_cast<uint8_t>(ch));
    benchmark::DoNotOptimize(shown);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

void BM_AnsiInterpreter_Bbs(benchmark::State& state) { runInterpreter(state, bbsStream()); }
void BM_Libvterm_Bbs(benchmark::State& state) { korv::bench::runLibvterm(state, bbsStream()); }
void BM_InterpreterOnly_Bbs(benchmark::State& state) { runInterpreterOnly(state, bbsStream()); }
void BM_InterpreterOnly_Plain(benchmark::State& state) { runInterpreterOnly(state, plainStream()); }
void BM_AnsiInterpreter_Plain(benchmark::State& state) { runInterpreter(state, plainStream()); }
void BM_Libvterm_Plain(benchmark::State& state) { korv::bench::runLibvterm(state, plainStream()); }

BENCHMARK(BM_AnsiInterpreter_Bbs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm_Bbs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpreterOnly_Bbs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnsiInterpreter_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpreterOnly_Plain)->Unit(benchmark::kMillisecond);

// Prints MB/s of each benchmark and the interpreter's speed as a multiple of the reference's.
class RatioReporter : public korv::bench::RateReporter {
 public:
  void Finalize() override {
    RateReporter::Finalize();
    for (const char* stream : {"Bbs", "Plain"}) {
      double ours = rate(std::string("BM_AnsiInterpreter_") + stream), theirs = rate(std::string("BM_Libvterm_") + stream);
      if (ours == 0 || theirs == 0) continue;
      std::printf("%-5s stream: interpreter and screen %.1f MB/s, libvterm %.1f MB/s, ratio %.2f", stream, ours,
                  theirs, ours / theirs);
      double alone = rate(std::string("BM_InterpreterOnly_") + stream);
      if (alone != 0) std::printf("; interpreter alone %.1f MB/s", alone);
      std::printf(" (MB = 10^6 bytes)\n");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
