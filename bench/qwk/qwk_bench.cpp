// Reading a 100 000-message packet to its end without pauses ("N" at every question), against
// one plain pass over the same MESSAGES.DAT (block by block, counting the text). The ratio of the
// two is printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/sim_machine.h"
#include "qwk/message_reader.h"
#include "qwk/qwk_header.h"

namespace {

constexpr int kMessages = 100000;

// Also truncates: a value longer than `n` loses its tail, which keeps fixed-width fields aligned.
std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// Messages of five lines (two text blocks), in three conferences.
std::string generateMessages() {
  std::string out = pad("Produced by the benchmark", 128);
  out.reserve(static_cast<size_t>(kMessages) * 3 * 128 + 128);
  std::string text;
  // Each line is 38 characters and an E3 end byte, 195 bytes for five, so the text needs a second
  // 128-byte block and is padded to 256.
  for (int line = 1; line <= 5; ++line) text += "This is line " + std::to_string(line) + " of a benchmark message.\xE3";
  text = pad(text, 256);
  for (int i = 1; i <= kMessages; ++i) {
    std::string n = std::to_string(i);
    // The widths must add up to 128: 1 + 7 + 13 (date and time) + 75 + 20 + 6 + 1 here, then 5
    // bytes below. The "3" counts this header and its two text blocks. A number above 7 digits
    // would make the blank count wrap.
    std::string h = " " + std::string(7 - n.size(), ' ') + n + "06-15-9412:34" + pad("ALL", 25) + pad("SYSOP", 25) +
                    pad("Benchmark", 25) + pad("", 20) + pad("3", 6) + "\xE1";
    // Gives conferences 0 to 2, the numbers that CONTROL.DAT lists.
    h += static_cast<char>(i % 3);
    h += std::string(3, '\0') + " ";
    out += h + text;
  }
  return out;
}

struct Packet {
  Packet() {
    dir.write("MESSAGES.DAT", generateMessages());
    dir.write("CONTROL.DAT", "B\r\nT\r\nP\r\nS\r\n0,B\r\nD\r\nUSER\r\n\r\n0\r\n0\r\n2\r\n0\r\nMain\r\n1\r\nChat\r\n2\r\nCode\r\n");
  }
  korv::TempDir dir;
};

// Built on the first call, which both benchmarks make before their timed loop, so writing the
// files is not measured.
Packet& packet() {
  static Packet p;
  return p;
}

void BM_ReaderNonstop(benchmark::State& state) {
  Packet& p = packet();
  for (auto _ : state) {
    korv::SimMachine machine(p.dir.path());
    machine.typeKeys(std::string(kMessages, 'N'));
    korv::qwk::QwkSession session(machine);
    session.userName = "USER";
    korv::qwk::MessageReader reader(session, [](korv::qwk::QwkHeader&) {});
    int code = korv::runGuarded(machine, [&] {
      reader.run();
      return 0;
    });
    benchmark::DoNotOptimize(code);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_PlainPass(benchmark::State& state) {
  Packet& p = packet();
  for (auto _ : state) {
    std::FILE* f = std::fopen(p.dir.file("MESSAGES.DAT").c_str(), "rb");
    korv::qwk::Block block;
    uint64_t lineEnds = 0;
    bool first = true;
    while (std::fread(block.data(), 1, block.size(), f) == block.size()) {
      // The first block is the producer line, not a message header.
      if (first) {
        first = false;
        continue;
      }
      // The count must be taken before the loop below reuses `block` for the text.
      uint32_t textBlocks = korv::qwk::textBlocksOf(korv::qwk::parseQwkHeader(block));
      // The index is tested before fread, so the loop ends without swallowing the next header.
      for (uint32_t i = 0; i < textBlocks && std::fread(block.data(), 1, block.size(), f) == block.size(); ++i) {
        for (uint8_t b : block) lineEnds += b == korv::qwk::kLineEnd;
      }
    }
    std::fclose(f);
    benchmark::DoNotOptimize(lineEnds);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

// Both need the same unit, since the adjusted times are divided as they stand.
BENCHMARK(BM_ReaderNonstop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps each benchmark's time per iteration so the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double reader = 0, plain = 0;
  for (const auto& [name, t] : reporter.seconds) {
    // Matched as a prefix, because Iterations(3) adds "/iterations:3" to the reported name.
    if (name.find("BM_ReaderNonstop") == 0) reader = t;
    if (name.find("BM_PlainPass") == 0) plain = t;
  }
  // A benchmark left out by a filter keeps 0, and then no ratio is printed.
  if (reader > 0 && plain > 0) std::printf("reader / plain pass: %.1f\n", reader / plain);
  benchmark::Shutdown();
  return 0;
}
