#pragma once
// WAIT's text matcher, fed one received character at a time. The text is compared without regard
// to case; a character that breaks a run sets the position back to the start and is not compared
// again with the first character, so "aab" is not found in "aaab". The wait is done when the
// whole text has been matched in one unbroken run.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

class WaitMatcher {
 public:
  explicit WaitMatcher(std::string_view text) : text_(text) {}

  bool done() const { return position_ >= text_.size(); }
  // Returns true once the text is complete.
  bool feed(uint8_t c) {
    if (done()) return true;
    position_ = fold(c) == fold(static_cast<uint8_t>(text_[position_])) ? position_ + 1 : 0;
    return done();
  }

 private:
  static uint8_t fold(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }
  std::string text_;
  size_t position_ = 0;
};

}  // namespace korv
