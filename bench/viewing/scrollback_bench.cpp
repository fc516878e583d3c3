// The cost of the scrollback step on the receive path: storing one finished row (a 160-byte copy
// out of screen memory into the ring) per line, and what that adds per MB of the board-like and
// plain streams, whose line feeds are where the pipeline stores rows. The pipeline benchmark
// (bench/core) gives the time per MB it is to be compared with.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/emulation/bbs_stream.h"
#include "platform/screen.h"
#include "viewing/scrollback_buffer.h"

namespace {

constexpr size_t kStreamBytes = 4u << 20;

void BM_StoreScrollbackLine(benchmark::State& state) {
  korv::ScrollbackBuffer ring;
  if (!ring.allocate()) {
    state.SkipWithError("no memory for the ring");
    return;
  }
  ring.clear();
  korv::Screen screen;
  screen.setWindow(1, 2, korv::kScreenColumns, korv::kScreenRows);
  for (int row = 0; row < 24; ++row) screen.write("A line of board text with colours, as a menu would show it.\r\n");
  int y = 1;
  for (auto _ : state) {
    // The cursor's row changes from line to line, as text scrolls or a screen is drawn.
    screen.gotoXY(1, y);
    y = y == 24 ? 1 : y + 1;
    ring.storeScrollbackLine(screen);
    benchmark::DoNotOptimize(ring.slot(1));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreScrollbackLine);

// Every line of a stream stored once per line feed, as the pipeline's step does: the time per
// stream byte that scrollback adds.
void storeStreamLines(benchmark::State& state, const std::string& stream) {
  korv::ScrollbackBuffer ring;
  if (!ring.allocate()) {
    state.SkipWithError("no memory for the ring");
    return;
  }
  ring.clear();
  korv::Screen screen;
  const size_t lines = static_cast<size_t>(std::count(stream.begin(), stream.end(), '\n'));
  for (auto _ : state) {
    for (size_t i = 0; i < lines; ++i) {
      screen.gotoXY(1, static_cast<int>(i % 25) + 1);
      ring.storeScrollbackLine(screen);
    }
    benchmark::DoNotOptimize(ring.slot(1));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["lines_per_MB"] = static_cast<double>(lines) * 1e6 / static_cast<double>(stream.size());
}

void BM_StoreLinesOfBbsStream(benchmark::State& state) {
  static const std::string stream = korv::bench::generateBbsStream(kStreamBytes, 1994);
  storeStreamLines(state, stream);
}
void BM_StoreLinesOfPlainStream(benchmark::State& state) {
  static const std::string stream = korv::bench::generatePlainStream(kStreamBytes, 1994);
  storeStreamLines(state, stream);
}
BENCHMARK(BM_StoreLinesOfBbsStream)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreLinesOfPlainStream)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
