#pragma once
// Runs the connect-time scanner over a log file: large buffered reads, constant memory.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "stats/connect_time_scanner.h"

namespace korv::stats {

enum class LogScanStatus {
  ok,
  truncatedTime,  // the log ends inside the time after "Carrier dropped after "
  readError,      // the operating system failed a read
};

struct LogScanResult {
  LogScanStatus status = LogScanStatus::ok;
  uint64_t totalSeconds = 0;
};

inline constexpr size_t kLogReadBuffer = 64 * 1024;

// Scans the open file `log` from its current position to its end for `pattern`. `betweenReads`
// is called before every read (the program checks for Ctrl-Break there); it may not return.
[[nodiscard]] LogScanResult scanLog(std::FILE* log, const std::string& pattern,
                                    const std::function<void()>& betweenReads = {});

// "h:m:s" without padding (1:5:9).
[[nodiscard]] std::string formatConnectTime(uint64_t totalSeconds);

}  // namespace korv::stats
