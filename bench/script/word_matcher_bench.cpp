// The online scripts' word matcher on the received-text path: a board-like stream fed a character
// at a time with ten triggers configured, against none configured, and against the matcher idle
// (online scripts, auto upload and word capture off), where the pipeline's fast path skips it.
// With the triggers the stream holds a board prompt about once a screen, each answered by one
// script; "responses" counts the answers, one per prompt (the random text adds none).
#include <benchmark/benchmark.h>

#include "bench/emulation/bbs_stream.h"
#include "bench/script/board_prompts.h"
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
  static const bench::PromptedStream prompted =
      bench::withBoardPrompts(bench::generateBbsStream(1 << 20, 7), bench::kBytesPerPrompt);
  const std::string& stream = prompted.bytes;
  Settings settings;
  settings.userId = "KORV";
  if (setup == Setup::tenTriggers) {
    bench::setBoardTriggers(settings, "^M");
    // Every boundary processed, as with a new configuration's auto upload: otherwise the first
    // answer would leave the rest of the stream to grow one word until the once-a-second refresh.
    settings.autoUpload = true;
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
  state.counters["responses"] = static_cast<double>(host.responses) / static_cast<double>(state.iterations());
  state.counters["prompts"] = static_cast<double>(setup == Setup::tenTriggers ? prompted.prompts : 0);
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
