#pragma once
// The six most recent words of the received text: entry 0 the oldest, 5 the newest, upper case.
// A ring, so that shifting in a word (every received word boundary) moves no text. Each entry
// keeps a tag from the word matcher, so the online scripts need not compare texts again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"

namespace korv {

class RecentWords {
 public:
  static constexpr int kCount = 6;

  RecentWords() {
    // Room for the longest word from the start: shifting swaps buffers, so no word allocates.
    for (std::string& word : words_) word.reserve(kMaxTextLength);
  }

  const std::string& operator[](int entry) const { return words_[slot(entry)]; }
  // What the word matcher noted about the entry's word (which trigger words it equals).
  uint64_t tag(int entry) const { return tags_[slot(entry)]; }
  // A word written from outside the matcher (STRING): its tag is worked out again before use.
  void set(int entry, std::string_view text) {
    words_[slot(entry)].assign(text);
    dirty_ = static_cast<uint8_t>(dirty_ | (1u << slot(entry)));
  }
  bool dirty() const { return dirty_ != 0; }
  template <typename Classify>
  void retag(Classify classify) {
    for (size_t s = 0; s < kCount; ++s) {
      if (dirty_ & (1u << s)) tags_[s] = classify(words_[s]);
    }
    dirty_ = 0;
  }

  // Entry 0 is dropped, each entry moves down by one, and `word` becomes entry 5. `word` is left
  // empty (holding the dropped entry's buffer).
  void shiftIn(std::string& word, uint64_t tag = 0) {
    if (word.empty()) {
      words_[head_].clear();  // cheaper than a swap, and runs of boundaries are common
    } else {
      words_[head_].swap(word);
      word.clear();
    }
    tags_[head_] = tag;
    dirty_ = static_cast<uint8_t>(dirty_ & ~(1u << head_));
    head_ = head_ + 1 == kCount ? 0 : head_ + 1;
  }

 private:
  size_t slot(int entry) const {
    size_t s = head_ + static_cast<size_t>(entry);
    return s >= kCount ? s - kCount : s;
  }
  std::array<std::string, kCount> words_{};
  std::array<uint64_t, kCount> tags_{};
  uint8_t dirty_ = 0;
  size_t head_ = 0;  // where entry 0 is
};

}  // namespace korv
