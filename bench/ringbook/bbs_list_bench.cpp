// /U over a generated 100 MB BBS list, against grep -c over the same file in the same run.
// The import is one pass over buffered blocks; it should stay within a few times grep's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <sys/wait.h>

#include "platform/sim/sim_machine.h"
#include "ringbook/ringbook_app.h"

namespace {

constexpr size_t kListBytes = 100u << 20;

// Lines shaped like a real list, with numbers written so that few of them count (blanks and
// parentheses break them up), so the import scans the whole file instead of stopping at 300.
struct GeneratedList {
  korv::TempDir dir;
  std::string path = dir.file("BBSLIST.TXT");
  double grepSeconds = 0;

  GeneratedList() {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    char line[160];
    size_t written = 0;
    for (int i = 0; written < kListBytes; ++i) {
      int n = i % 10000 == 0
                  ? std::snprintf(line, sizeof line, "%05d Night Owl Board %d  555-%04d  14.4k 24hrs Sysop Smith\r\n",
                                  i % 100000, i, i % 10000)
                  : std::snprintf(line, sizeof line, "%05d The Board Number %d BBS   (314) 555 %04d  14.4k 24hrs Sysop Jones\r\n",
                                  i % 100000, i, i % 10000);
      std::fwrite(line, 1, static_cast<size_t>(n), out);
      written += static_cast<size_t>(n);
    }
    std::fclose(out);
  }

  // The count goes to a file: with its output on /dev/null grep stops at the first match.
  std::string grepCommand() const {
    return "grep -c -E '[0-9][-0-9]{7}' '" + path + "' > '" + dir.file("count.txt") + "'";
  }
};

GeneratedList& list() {
  static GeneratedList generated;
  return generated;
}

double secondsOf(const std::function<void()>& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void runImport(const std::string& dir) {
  korv::SimMachine machine(dir);
  korv::Ringbook ringbook(machine);
  korv::runGuarded(machine, [&] { return ringbook.run({"/U"}); });
}

void BM_GrepCount(benchmark::State& state) {
  GeneratedList& l = list();
  for (auto _ : state) {
    int status = -1;
    double s = secondsOf([&] { status = std::system(l.grepCommand().c_str()); });
    // grep answers 0 (lines found) or 1 (none); anything else means it did not scan the file.
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
      state.SkipWithError(("grep failed: " + l.grepCommand()).c_str());
      break;
    }
    state.SetIterationTime(s);
    l.grepSeconds = s;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kListBytes));
}

void BM_ImportBbsList(benchmark::State& state) {
  GeneratedList& l = list();
  if (l.grepSeconds == 0) {
    l.grepSeconds = secondsOf([&] { (void)std::system(l.grepCommand().c_str()); });
  }
  double total = 0;
  for (auto _ : state) {
    double s = secondsOf([&] { runImport(l.dir.path()); });
    state.SetIterationTime(s);
    total += s;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kListBytes));
  state.counters["times_grep"] = total / static_cast<double>(state.iterations()) / l.grepSeconds;
}

BENCHMARK(BM_GrepCount)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportBbsList)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
