// The online scripts' word matcher on the received-text path: a board-like stream fed a character
// at a time with ten triggers configured, against none configured, and against the matcher idle
// (online scripts, auto upload and word capture off), where the pipeline's fast path skips it.
#include <benchmark/benchmark.h>

#include "bench/emulation/bbs_stream.h"
#include "script/word_matcher.h"

namespace korv {
namespace {

class QuietHost : public WordMatcherHost {
 public:
  void runResponse(const std::string&) override { ++responses; }
  void userIdAlert() override {}
  bool globalScanRunning() const override { return false; }
  long responses = 0;
};

enum class Setup { tenTriggers, noTriggers, idle };

void feedStream(benchmark::State& state, Setup setup) {
  static const std::string stream = bench::generateBbsStream(1 << 20, 7);
  Settings settings;
  settings.userId = "KORV";
  if (setup == Setup::tenTriggers) {
    // Words a board sends, so that the compares run their whole length now and then.
    const char* words[] = {"CONTINUE", "MORE", "NAME", "PASSWORD", "MENU", "ENTER", "KEY", "QUIT", "YES", "MAIL"};
    for (int i = 0; i < kOnlineScriptCount; ++i) {
      settings.onlineScripts[static_cast<size_t>(i)].triggerWords = {"", "", "", i % 2 ? "ANY" : "", words[i]};
      settings.onlineScripts[static_cast<size_t>(i)].response = "^M";
    }
  }
  if (setup == Setup::idle) settings.scriptsOn = false;
  TerminalState terminalState;
  WordMatcher matcher(settings, terminalState);
  QuietHost host;
  for (auto _ : state) {
    // What the fast path does: one test of idle() per block, then every character or none.
    if (!matcher.idle()) {
      for (char c : stream) matcher.feed(static_cast<uint8_t>(c), host);
    }
    matcher.clearScriptFired();  // the once-a-second refresh, so triggers keep firing
    benchmark::DoNotOptimize(matcher.recentWords()[5].data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
  state.counters["responses"] = static_cast<double>(host.responses);
}

void BM_WordMatcherTenTriggers(benchmark::State& state) { feedStream(state, Setup::tenTriggers); }
void BM_WordMatcherNoTriggers(benchmark::State& state) { feedStream(state, Setup::noTriggers); }
void BM_WordMatcherIdle(benchmark::State& state) { feedStream(state, Setup::idle); }
BENCHMARK(BM_WordMatcherTenTriggers);
BENCHMARK(BM_WordMatcherNoTriggers);
BENCHMARK(BM_WordMatcherIdle);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
