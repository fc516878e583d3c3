#pragma once
// Finds a fixed pattern in a stream of bytes with the log reader's matching rule: a byte equal to
// the pattern character at the current position advances it; any other byte sets the position
// back to the start *without* being tried again as the first character. This is not a substring
// search: "ConConnected to #" contains no "Connected to #" under this rule. The logs the program
// reads were always counted this way, so totals must not change.
//
// The pattern is fed buffer by buffer; a match may span buffers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korv::stats {

class PatternMatcher {
 public:
  // The pattern must not be empty.
  explicit PatternMatcher(std::string pattern);

  // Scans data[0..size). Returns the number of bytes consumed: up to and including the byte that
  // completed the pattern (and the position is back at the start), or `size` when the pattern was
  // not completed (the partial match is kept for the next buffer).
  [[nodiscard]] size_t feed(const uint8_t* data, size_t size, bool& found);

  void reset() { position_ = 0; }
  const std::string& pattern() const { return pattern_; }

 private:
  std::string pattern_;
  size_t position_ = 0;  // characters of the pattern matched so far
};

}  // namespace korv::stats
