// Connect-time statistics over a large session log, against grep counting the same pattern over
// the same file in the same run (the file is read once first so that both find it in the page
// cache). Goal: korvstat within twice grep's wall time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "stats/log_scan.h"

namespace {

constexpr size_t kLogBytes = 256u << 20;

// A session log of ordinary days: starts, connections to entries 1-300, transfers, captures,
// drops and exits, in the terminal's line layout.
const std::string& logPath() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "korvstat-bench.log").string();
    if (std::filesystem::exists(p) && std::filesystem::file_size(p) >= kLogBytes) return p;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::mt19937 engine(42);
    auto rng = [&engine] { return static_cast<unsigned>(engine()); };
    std::string chunk;
    size_t written = 0;
    char line[128];
    while (written < kLogBytes) {
      chunk.clear();
      while (chunk.size() < (1u << 20)) {
        int month = static_cast<int>(rng() % 12 + 1), day = static_cast<int>(rng() % 28 + 1);
        int hour = static_cast<int>(rng() % 24), minute = static_cast<int>(rng() % 60);
        auto stamp = [&](const char* message) {
          std::snprintf(line, sizeof line, "%2d-%2d  %2d:%2d  %s\r\n", month, day, hour, minute, message);
          chunk += line;
        };
        stamp("Korvalin Plus started.");
        char text[96];
        std::snprintf(text, sizeof text, "Connected to #%u. (555-%04u)", rng() % 300 + 1, rng() % 10000);
        stamp(text);
        stamp("Carrier detected.");
        if (rng() % 3 == 0) stamp("Capture to CAPTURE.TXT");
        if (rng() % 4 == 0) stamp("File Viewed: NEWFILES.TXT");
        std::snprintf(text, sizeof text, "Carrier dropped after %2u:%2u:%2u", rng() % 3, rng() % 60, rng() % 60);
        stamp(text);
        stamp("Korvalin Plus exited.");
      }
      std::fwrite(chunk.data(), 1, chunk.size(), f);
      written += chunk.size();
    }
    std::fclose(f);
    return p;
  }();
  return path;
}

void warmCache() {
  static bool warm = [] {
    std::FILE* f = std::fopen(logPath().c_str(), "rb");
    std::vector<char> buffer(1 << 20);
    while (std::fread(buffer.data(), 1, buffer.size(), f) > 0) {
    }
    std::fclose(f);
    return true;
  }();
  (void)warm;
}

void BM_ScanLog(benchmark::State& state) {
  warmCache();
  for (auto _ : state) {
    std::FILE* f = std::fopen(logPath().c_str(), "rb");
    auto result = korv::stats::scanLog(f, "Connected to #12");
    std::fclose(f);
    benchmark::DoNotOptimize(result.totalSeconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(logPath())));
}

// The whole program as a user runs it from the shell (output not a terminal).
void BM_KorvstatProgram(benchmark::State& state) {
  warmCache();
  std::string command = std::string(KORV_BIN) + "/korvstat 12 '" + logPath() + "' </dev/null >/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("korvstat failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(logPath())));
}

void BM_GrepCount(benchmark::State& state) {
  warmCache();
  // Into a file: with its output on /dev/null grep stops at the first match.
  std::string command = "grep -c 'Connected to #12' '" + logPath() + "' >'" + logPath() + ".count'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("grep failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(logPath())));
}

// The rule read byte by byte over a 64 KiB buffer, without skipping to the first character: what
// the skip buys.
void BM_ByteAtATime(benchmark::State& state) {
  warmCache();
  const std::string pattern = "Connected to #12";
  std::vector<unsigned char> buffer(65536);
  for (auto _ : state) {
    std::FILE* f = std::fopen(logPath().c_str(), "rb");
    size_t pos = 0, matches = 0, got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
      for (size_t i = 0; i < got; ++i) {
        if (buffer[i] == static_cast<unsigned char>(pattern[pos])) {
          if (++pos == pattern.size()) {
            ++matches;
            pos = 0;
          }
        } else {
          pos = 0;
        }
      }
    }
    std::fclose(f);
    benchmark::DoNotOptimize(matches);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(logPath())));
}

BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ScanLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_KorvstatProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ByteAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
