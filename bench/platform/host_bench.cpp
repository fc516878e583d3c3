// The host side of the machine: what the renderer writes for a small and a full change, and
// what an idle program costs in CPU time.
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/host/host_machine.h"
#include "platform/host/host_renderer.h"

namespace korv {
namespace {

VideoMemory blankScreen() {
  VideoMemory video{};
  for (int i = 0; i < kVideoBytes; i += 2) {
    video[i] = ' ';
    video[i + 1] = 0x07;
  }
  return video;
}

double cpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One character typed into the middle of the screen, cursor following: the common frame. With
// argument 1 the renderer forgets the terminal before each frame, so every frame is a whole
// repaint: the reference that writing only the changed cells is measured against.
void BM_RenderOneCellChange(benchmark::State& state) {
  bool repaintWhole = state.range(0) != 0;
  HostRenderer renderer;
  VideoMemory video = blankScreen();
  std::string out;
  renderer.render(Frame{&video, 1, 1, true}, out);
  size_t bytes = 0;
  int frames = 0;
  for (auto _ : state) {
    int column = 1 + frames % 78;
    video[(12 * kScreenColumns + column - 1) * 2] = static_cast<uint8_t>('A' + frames % 26);
    if (repaintWhole) renderer.invalidate();
    out.clear();
    renderer.render(Frame{&video, column + 1, 13, true}, out);
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames;
}
BENCHMARK(BM_RenderOneCellChange)->ArgName("repaint_whole")->Arg(0)->Arg(1);

// Every cell changed, glyph and colour (a full-screen ANSI picture replacing another).
void BM_RenderFullScreenChange(benchmark::State& state) {
  HostRenderer renderer;
  VideoMemory screens[2] = {blankScreen(), blankScreen()};
  for (int i = 0; i < kVideoBytes; i += 2) {
    screens[0][i] = static_cast<uint8_t>(0xB0 + (i / 2) % 4);  // shades and box lines: 3-byte UTF-8
    screens[0][i + 1] = static_cast<uint8_t>(((i / 2) / 7) % 128);
    screens[1][i] = static_cast<uint8_t>('a' + (i / 2) % 26);
    screens[1][i + 1] = static_cast<uint8_t>(0x1F - ((i / 2) / 5) % 16);
  }
  std::string out;
  renderer.render(Frame{&screens[1], 1, 1, false}, out);
  size_t bytes = 0;
  int frames = 0;
  for (auto _ : state) {
    out.clear();
    renderer.render(Frame{&screens[frames % 2], 1, 1, false}, out);
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames;
}
BENCHMARK(BM_RenderFullScreenChange);

// A program waiting for a key that never comes, for ten seconds of wall time: the timer tick
// runs (18.2 a second) and the serial ports are installed as configured. The goal is well under
// 1% of one core.
void BM_IdleCpu(benchmark::State& state) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) {
    state.SkipWithError("no pipes");
    return;
  }
  char arg0[] = "bench";
  char* argv[] = {arg0, nullptr};
  double cpuShare = 0;
  for (auto _ : state) {
    HostMachine machine(1, argv, HostIo{in[0], out[1]});
    double cpuBefore = cpuSeconds();
    auto start = std::chrono::steady_clock::now();
    auto end = start + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) machine.idle();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpuShare = (cpuSeconds() - cpuBefore) / wall * 100.0;
  }
  state.counters["cpu_percent"] = cpuShare;
  for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
