// Throughput of the terminal's whole incoming-character pipeline (escape interpreter and colour
// codes on, status line shown, capture and auto-upload off) on the simulated machine, against a general-purpose VT
// library fed the same streams in the same run (an 80x25 screen, 4 KiB writes). At the end the
// MB/s of both and their ratio are printed, with the peak memory of the process.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>


#include "bench/emulation/bbs_stream.h"
#include "bench/emulation/libvterm_reference.h"
#include "bench/script/board_prompts.h"
#include "config/settings.h"
#include "core/terminal.h"
#include "platform/sim/sim_machine.h"

namespace {

constexpr size_t kStreamBytes = 64u << 20;

// KORV_BENCH_STREAM_BYTES shortens the streams, for a profiler run that counts instructions.
size_t streamBytes() {
  const char* text = std::getenv("KORV_BENCH_STREAM_BYTES");
  if (text == nullptr) return kStreamBytes;
  size_t bytes = std::strtoull(text, nullptr, 10);
  return bytes > 0 ? bytes : kStreamBytes;
}
// The text reaches the pipeline in blocks of this size, as the main loop takes it from the receive
// ring (which the line fills a few thousand bytes at a time).
constexpr size_t kBlockBytes = 4096;
// Virtual time moves on by one tick every this many bytes, so the status line is redrawn now and
// then as it would be on a real line.
constexpr size_t kBytesPerTick = 64 * 1024;
constexpr uint64_t kTickMicros = 54925;

const std::string& bbsStream() {
  static const std::string stream = korv::bench::generateBbsStream(streamBytes(), 1994);
  return stream;
}

// The board stream with a prompt about once a screen that one of the ten triggers answers: a
// fraction of a percent of the bytes, so its rows compare with the plain board stream's.
const korv::bench::PromptedStream& bbsPromptStream() {
  static const korv::bench::PromptedStream stream = korv::bench::withBoardPrompts(bbsStream(), korv::bench::kBytesPerPrompt);
  return stream;
}

const std::string& plainStream() {
  static const std::string stream = korv::bench::generatePlainStream(streamBytes(), 1994);
  return stream;
}

long peakMemoryKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// What the online scripts are set to: none configured (a new configuration's), online scripts on
// without a trigger, and ten triggers of words a board sends (the prompts of bbsPromptStream).
enum class Scripts { none, onWithoutTriggers, tenTriggers };

void runPipeline(benchmark::State& state, const std::string& stream, bool avatarOn,
                 Scripts scripts = Scripts::none, bool autoUpload = false) {
  korv::TempDir dir;
  korv::Settings settings = korv::newConfigSettings(1);
  settings.ansiOn = settings.fcolorOn = true;
  settings.avatarOn = avatarOn;
  // Auto-upload puts the Zmodem detector on the line (it watches for CAN); off, it is no step.
  settings.autoUpload = autoUpload;
  if (scripts != Scripts::none) settings.scriptsOn = true;
  // Shown, not sent: nothing waits on the line. The new configuration's auto upload has every
  // boundary processed, so each prompt is answered whatever the time.
  if (scripts == Scripts::tenTriggers) korv::bench::setBoardTriggers(settings, "%");
  dir.write(korv::kSettingsFileName, korv::formatSettings(settings));
  long before = 0, after = 0;
  // Blocks in which a response ran (scriptFired is cleared after each): no block holds two
  // prompts, so with the triggers this comes to the number of prompts.
  long answered = 0;
  for (auto _ : state) {
    korv::SimMachine machine(dir.path());
    auto terminal = std::make_unique<korv::Terminal>(machine);
    korv::runGuarded(machine, [&] {
      terminal->startUp();
      // Bells would sound the speaker for four ticks each; the stream is about the screen.
      terminal->state.quietMode = true;
      before = peakMemoryKiB();
      korv::Pipeline& pipeline = terminal->pipeline;
      const auto* const data = reinterpret_cast<const uint8_t*>(stream.data());
      const size_t size = stream.size();
      for (size_t at = 0; at < size; at += kBlockBytes) {
        pipeline.processReceivedText(data + at, std::min(kBlockBytes, size - at));
        if (terminal->state.scriptFired) {
          ++answered;
          terminal->state.scriptFired = false;
        }
        if ((at + kBlockBytes) % kBytesPerTick == 0) machine.advance(kTickMicros);
      }
      after = peakMemoryKiB();
      return 0;
    });
    benchmark::DoNotOptimize(machine.screen().video().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["peak_growth_KiB"] = static_cast<double>(after - before);
  if (scripts == Scripts::tenTriggers) {
    state.counters["prompts"] = static_cast<double>(bbsPromptStream().prompts);
    state.counters["answered"] = static_cast<double>(answered) / static_cast<double>(state.iterations());
  }
}

void BM_Pipeline_Bbs(benchmark::State& state) { runPipeline(state, bbsStream(), false); }
void BM_Libvterm_Bbs(benchmark::State& state) { korv::bench::runLibvterm(state, bbsStream()); }
void BM_Pipeline_Plain(benchmark::State& state) { runPipeline(state, plainStream(), false); }
void BM_Pipeline_Bbs_ScriptsOnNoTriggers(benchmark::State& state) {
  runPipeline(state, bbsStream(), false, Scripts::onWithoutTriggers);
}
void BM_Pipeline_Bbs_TenTriggers(benchmark::State& state) {
  runPipeline(state, bbsPromptStream().bytes, false, Scripts::tenTriggers);
}
void BM_Libvterm_Plain(benchmark::State& state) { korv::bench::runLibvterm(state, plainStream()); }
// The same with the Avatar commands switched on, as SCRIPTS.CFG has them by default.
void BM_Pipeline_BbsAvatar(benchmark::State& state) { runPipeline(state, bbsStream(), true); }
void BM_Pipeline_PlainAvatar(benchmark::State& state) { runPipeline(state, plainStream(), true); }
// And with auto-upload on: the Zmodem detector waits for CAN.
void BM_Pipeline_BbsAutoUpload(benchmark::State& state) {
  runPipeline(state, bbsStream(), false, Scripts::none, true);
}
void BM_Pipeline_PlainAutoUpload(benchmark::State& state) {
  runPipeline(state, plainStream(), false, Scripts::none, true);
}

BENCHMARK(BM_Pipeline_Bbs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm_Bbs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipeline_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipeline_BbsAvatar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipeline_PlainAvatar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipeline_Bbs_ScriptsOnNoTriggers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipeline_Bbs_TenTriggers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipeline_BbsAutoUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipeline_PlainAutoUpload)->Unit(benchmark::kMillisecond);

// Prints the pipeline's speed as a multiple of the reference's.
class RatioReporter : public korv::bench::RateReporter {
 public:
  void Finalize() override {
    RateReporter::Finalize();
    for (const char* stream : {"Bbs", "Plain"}) {
      const double theirs = rate(std::string("BM_Libvterm_") + stream);
      for (const char* variant : {"", "Avatar", "AutoUpload"}) {
        const double ours = rate(std::string("BM_Pipeline_") + stream + variant);
        if (ours == 0 || theirs == 0) continue;
        std::printf("%-5s stream%s%s: pipeline %.1f MB/s, libvterm %.1f MB/s, ratio %.2f (MB = 10^6 bytes)\n",
                    stream, *variant ? ", " : "", *variant ? variant : "", ours, theirs, ours / theirs);
      }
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
