#pragma once
// Adds up the connect time of one dialing-directory entry from the bytes of a session log.
//
// The log is one stream of bytes (line ends are ordinary bytes). The scanner looks for the
// connection pattern ("Connected to #" and the entry's digits), then for the next
// "Carrier dropped after ", then takes the eight characters after it as hh:mm:ss. Each connection
// consumes the first drop line after it, even one that belongs to a later connection, and the
// pattern has no end mark (entry 5 also counts 50-59): the totals users have compared for years
// come from exactly this reading.
//
// Fed buffer by buffer in constant memory; a log of any size is fine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "stats/pattern_matcher.h"

namespace korv::stats {

inline constexpr std::string_view kConnectedText = "Connected to #";
inline constexpr std::string_view kCarrierDroppedText = "Carrier dropped after ";
inline constexpr size_t kTimeFieldBytes = 8;  // "hh:mm:ss", each field two characters

// Value of a two-character field: its digit characters only, in order (" 7", "07" and "7x" are
// 7; no digit is 0).
[[nodiscard]] uint32_t fieldValue(uint8_t first, uint8_t second);

enum class ScanEnd {
  complete,        // the log ended outside a time field
  truncatedTime,   // the log ended inside the eight characters after "Carrier dropped after "
};

class ConnectTimeScanner {
 public:
  // `entryPattern` is the whole connection pattern (see connectionPattern()).
  explicit ConnectTimeScanner(std::string entryPattern);

  void feed(const uint8_t* data, size_t size);
  void feed(std::string_view text) { feed(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }
  // Call once at the end of the log.
  [[nodiscard]] ScanEnd finish() const;

  // Seconds of all counted connections. 64 bits: a 32-bit sum would wrap on a long log of
  // garbled 99:99:99 fields and print a negative time.
  uint64_t totalSeconds() const { return totalSeconds_; }
  uint64_t connectionsCounted() const { return counted_; }

 private:
  enum class Phase { seekingConnection, seekingDrop, readingTime };

  size_t seekConnection(const uint8_t* data, size_t size);
  size_t seekDrop(const uint8_t* data, size_t size);
  size_t readTime(const uint8_t* data, size_t size);
  void addTime();

  Phase phase_ = Phase::seekingConnection;
  PatternMatcher connection_;
  PatternMatcher drop_;
  uint8_t time_[kTimeFieldBytes] = {};
  size_t timeBytes_ = 0;
  uint64_t totalSeconds_ = 0;
  uint64_t counted_ = 0;
};

}  // namespace korv::stats
