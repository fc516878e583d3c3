/*
 * Feeds a log to the connect-time scanner one buffer at a time and formats the resulting seconds.
 */
#include "stats/log_scan.h"

#include <vector>

namespace korv::stats {

LogScanResult scanLog(std::FILE* log, const std::string& pattern,
                      const std::function<void()>& betweenReads) {
  ConnectTimeScanner scanner(pattern);
  std::vector<uint8_t> buffer(kLogReadBuffer);
  LogScanResult result;
  for (;;) {
    if (betweenReads) betweenReads();
    size_t got = std::fread(buffer.data(), 1, buffer.size(), log);
    if (got == 0) break;
    scanner.feed(buffer.data(), got);
  }
  result.totalSeconds = scanner.totalSeconds();
  // A failed read ends the loop with 0 bytes just as the end of the file does; ferror tells them
  // apart, and a read error takes precedence over a cut time.
  if (std::ferror(log)) {
    result.status = LogScanStatus::readError;
  } else if (scanner.finish() == ScanEnd::truncatedTime) {
    result.status = LogScanStatus::truncatedTime;
  }
  return result;
}

std::string formatConnectTime(uint64_t totalSeconds) {
  return std::to_string(totalSeconds / 3600) + ":" + std::to_string(totalSeconds % 3600 / 60) + ":" +
         std::to_string(totalSeconds % 60);
}

}  // namespace korv::stats
