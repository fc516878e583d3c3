// The log scanner against a plain byte-at-a-time reading of the same rule: whatever the log holds
// and however it is split into buffers, both must give the same total and the same ending.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stats/connect_time_scanner.h"
#include "stats/entry_pattern.h"

namespace {

using namespace korv::stats;

struct Reference {
  uint64_t total = 0;
  bool truncated = false;
};

// Byte by byte, as the log reader was first written.
Reference reference(std::string_view pattern, std::string_view log) {
  Reference result;
  size_t i = 0;
  auto find = [&](std::string_view p) {
    size_t pos = 0;
    while (i < log.size()) {
      if (log[i++] == p[pos]) {
        if (++pos == p.size()) return true;
      } else {
        pos = 0;
      }
    }
    return false;
  };
  while (i < log.size()) {
    if (!find(pattern) || i == log.size()) break;
    if (!find(kCarrierDroppedText) || i == log.size()) break;
    if (log.size() - i < kTimeFieldBytes) {
      result.truncated = true;
      break;
    }
    auto f = [&](size_t at) { return fieldValue(static_cast<uint8_t>(log[i + at]), static_cast<uint8_t>(log[i + at + 1])); };
    result.total += uint64_t{f(0)} * 3600 + uint64_t{f(3)} * 60 + f(6);
    i += kTimeFieldBytes;
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // First byte: the entry (0-255, zero meaning "no digits"); second: the buffer piece size.
  std::string digits = data[0] ? std::to_string(data[0]) : "";
  size_t piece = data[1] % 64 + 1;
  std::string_view log(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string pattern = connectionPattern(digits);

  ConnectTimeScanner scanner(pattern);
  for (size_t i = 0; i < log.size(); i += piece) scanner.feed(log.substr(i, piece));
  Reference expected = reference(pattern, log);
  if (scanner.totalSeconds() != expected.total) std::abort();
  if ((scanner.finish() == ScanEnd::truncatedTime) != expected.truncated) std::abort();
  return 0;
}
