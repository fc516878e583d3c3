#pragma once
// The parameters collected between ESC "[" and a final character, with their limits.

#include <array>
#include <cstdint>

namespace korv {

class AnsiParameters {
 public:
  // Boards send a handful of parameters; 100 leaves room for any real sequence. Entries past the
  // 100th are counted but not kept, so a flood of parameters cannot write past the buffer while
  // the count-based tests of the final characters ("exactly one parameter") still see what was sent.
  static constexpr int kCapacity = 100;
  // The count is a signed 16-bit number; it stops at its largest value instead of wrapping.
  static constexpr int kMaxCount = 32767;

  void clear() { count_ = 0; }
  int count() const { return count_; }
  // How many entries are kept (the ones a handler may walk through).
  int kept() const { return count_ < kCapacity ? count_ : kCapacity; }

  // Entry i (0 when it was not kept).
  int at(int i) const { return i < kCapacity ? values_[i] : 0; }
  // Entry i, or `missing` when fewer than i + 1 parameters were given.
  int valueOr(int i, int missing) const { return i < count_ ? at(i) : missing; }
  // Exactly one parameter, equal to `value` (the test of "J" and "n").
  bool isOnly(int value) const { return count_ == 1 && values_[0] == value; }

  // Starts the current entry with a value (a first digit, a quoted character, 0 for an empty one).
  void setCurrent(uint8_t value) {
    if (count_ < kCapacity) values_[count_] = value;
  }
  // One more digit of the current entry; entries are bytes, so a written 300 becomes 44.
  void appendDigit(uint8_t digit) {
    if (count_ < kCapacity) values_[count_] = static_cast<uint8_t>(values_[count_] * 10 + digit);
  }
  // The current entry is complete.
  void next() {
    if (count_ < kMaxCount) ++count_;
  }

 private:
  std::array<uint8_t, kCapacity> values_{};
  int count_ = 0;
};

}  // namespace korv
