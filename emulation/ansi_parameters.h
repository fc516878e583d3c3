#pragma once
// The parameters collected between ESC "[" and a final character, with their limits.

#include <array>
#include <cstddef>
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

  // The parameters of a sequence from just after its ESC "[", read in one pass: clears, then takes
  // the digits and ";" from the start of `text` and returns how many it took. What it leaves is what
  // clear and then setCurrent, appendDigit and next byte by byte would leave; `numberOpen` says
  // whether the last entry is still being written (its digits so far are set as the current one).
  size_t read(const uint8_t* text, size_t size, bool& numberOpen) {
    // The count and the number being read stay in registers: each byte stored into the entries
    // could otherwise be the count, for all the compiler knows, and have it loaded again.
    int count = 0;
    uint8_t value = 0;
    bool open = false;
    size_t at = 0;
    // Boards' parameters have one or two digits: with room for two and the byte after them, such a
    // number is read without a branch on its length.
    while (at + 3 <= size) {
      const unsigned first = static_cast<unsigned>(text[at] - '0');
      if (first >= 10) {
        if (text[at] != ';') break;
        store(count, 0);  // an empty parameter is 0
        ++at;
        continue;
      }
      const unsigned second = static_cast<unsigned>(text[at + 1] - '0');
      const bool two = second < 10;
      value = static_cast<uint8_t>(two ? first * 10 + second : first);
      at += 1 + static_cast<size_t>(two);
      if (text[at] != ';') {
        open = true;
        break;
      }
      store(count, value);
      ++at;
    }
    for (; at < size; ++at) {
      const unsigned digit = static_cast<unsigned>(text[at] - '0');
      if (digit < 10) {
        value = static_cast<uint8_t>(open ? value * 10 + digit : digit);
        open = true;
      } else if (text[at] == ';') {
        store(count, open ? value : 0);
        open = false;
      } else {
        break;
      }
    }
    if (open && count < kCapacity) values_[count] = value;
    count_ = count;
    numberOpen = open;
    return at;
  }

 private:
  // setCurrent(value) and then next() on a count kept outside.
  void store(int& count, uint8_t value) {
    if (count < kCapacity) values_[count] = value;
    if (count < kMaxCount) ++count;
  }

  std::array<uint8_t, kCapacity> values_{};
  int count_ = 0;
};

}  // namespace korv
