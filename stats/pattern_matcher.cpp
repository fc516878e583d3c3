#include "stats/pattern_matcher.h"

#include <cstring>

namespace korv::stats {

PatternMatcher::PatternMatcher(std::string pattern) : pattern_(std::move(pattern)) {}

size_t PatternMatcher::feed(const uint8_t* data, size_t size, bool& found) {
  found = false;
  const auto* pat = reinterpret_cast<const uint8_t*>(pattern_.data());
  const size_t length = pattern_.size();
  size_t i = 0;
  while (i < size) {
    if (position_ == 0) {
      // At the first character every other byte just keeps the position at the start, so
      // skipping to the next occurrence of that character is the same rule, only without the
      // per-byte loop. Logs are large; this is where the time goes.
      const void* hit = std::memchr(data + i, pat[0], size - i);
      if (hit == nullptr) return size;
      i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data) + 1;
      position_ = 1;
    } else if (data[i] == pat[position_]) {
      ++position_;
      ++i;
    } else {
      // The breaking byte is consumed, not retried as a first character.
      position_ = 0;
      ++i;
      continue;
    }
    if (position_ == length) {
      position_ = 0;
      found = true;
      return i;
    }
  }
  return size;
}

}  // namespace korv::stats
