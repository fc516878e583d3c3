#pragma once
// What the received-text benchmarks compare against: libvterm, an 80x25 screen fed in 4 KiB
// chunks, and a console reporter that keeps each benchmark's MB/s for the closing ratio lines.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace korv::bench {

// One libvterm run over the stream, as the reference benchmarks time it.
void feedLibvterm(const std::string& stream);
// The reference benchmark over a stream: libvterm runs, with the bytes counted for MB/s.
void runLibvterm(benchmark::State& state, const std::string& stream);

// The usual console report, and afterwards the MB/s of every benchmark run (by its name).
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // MB/s of a benchmark (its fastest run), or 0 when it did not run.
  double rate(const std::string& name) const;

 private:
  std::map<std::string, double> rates_;
};

}  // namespace korv::bench
