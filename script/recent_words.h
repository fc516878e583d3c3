#pragma once
// The six most recent words of the received text: entry 0 the oldest, 5 the newest, upper case.
// A ring, so that shifting in a word (every received word boundary) moves no text.

#include <array>
#include <cstddef>
#include <string>

#include "config/settings.h"

namespace korv {

class RecentWords {
 public:
  static constexpr int kCount = 6;

  RecentWords() {
    // Room for the longest word from the start: shifting swaps buffers, so no word allocates.
    for (std::string& word : words_) word.reserve(kMaxTextLength);
  }

  std::string& operator[](int entry) { return words_[slot(entry)]; }
  const std::string& operator[](int entry) const { return words_[slot(entry)]; }

  // Entry 0 is dropped, each entry moves down by one, and `word` becomes entry 5. `word` is left
  // empty (holding the dropped entry's buffer).
  void shiftIn(std::string& word) {
    words_[head_].swap(word);
    word.clear();
    head_ = head_ + 1 == kCount ? 0 : head_ + 1;
  }

 private:
  size_t slot(int entry) const {
    size_t s = head_ + static_cast<size_t>(entry);
    return s >= kCount ? s - kCount : s;
  }
  std::array<std::string, kCount> words_{};
  size_t head_ = 0;  // where entry 0 is
};

}  // namespace korv
