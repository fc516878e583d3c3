/*
 * Pushes a byte stream through a fresh libvterm terminal in fixed chunks, once per benchmark
 * iteration, and records the throughput that the benchmark library reports so that it can be
 * looked up by name later.
 */
#include "bench/emulation/libvterm_reference.h"

#include <algorithm>

extern "C" {
#include <vterm.h>
}

namespace korv::bench {

namespace {
constexpr size_t kReferenceChunk = 4096;
}

void feedLibvterm(const std::string& stream) {
  VTerm* vt = vterm_new(25, 80);
  // With UTF-8 off each high byte stands for one character, as in CP437; otherwise such bytes
  // would be decoded as parts of multi-byte sequences.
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

void RateReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    auto rate = run.counters.find("bytes_per_second");
    // Aggregate rows such as a mean are left out; among repetitions the largest rate wins.
    if (rate != run.counters.end() && run.run_type == Run::RT_Iteration)
      rates_[run.benchmark_name()] = std::max(rates_[run.benchmark_name()], rate->second.value / 1e6);
  }
}

double RateReporter::rate(const std::string& name) const {
  auto it = rates_.find(name);
  return it == rates_.end() ? 0.0 : it->second;
}

void runLibvterm(benchmark::State& state, const std::string& stream) {
  for (auto _ : state) feedLibvterm(stream);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

}  // namespace korv::bench
