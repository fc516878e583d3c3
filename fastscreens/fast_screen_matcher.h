#pragma once
// The trigger matcher of the FastScreens: a pure state machine fed each received character (after
// the escape interpreter and the ASCII decoding; a consumed character arrives as 0). It keeps one
// position per entry, the next character of the trigger it expects, and tells which entries the
// character completed; showing them is the caller's business.
//
// Each entry is matched on its own and without backing up: a character that breaks a match puts
// the position back to the start and is not tried again as the trigger's first character (so
// "MaMain Menu" does not complete "Main Menu"). An empty trigger never completes. The positions
// live for the whole session; switching FastScreens off and on does not reset them.

#include <array>
#include <cstdint>

#include "fastpack/fastscn_list.h"

namespace korv {

class FastScreenMatcher {
 public:
  // The entries (numbered from 1) that one character completed, in the table's order.
  struct Completed {
    std::array<int, fastpack::kMaxFastScreens> entries{};
    int count = 0;
  };

  explicit FastScreenMatcher(const fastpack::FastScreenTable& table) : table_(table) {}

  Completed matchFastScreens(uint8_t c);

  // The 1-based position in entry `number`'s trigger of the character expected next.
  int matchPosition(int number) const { return next_[static_cast<size_t>(number - 1)] + 1; }

 private:
  const fastpack::FastScreenTable& table_;
  // Per entry, how many characters of its trigger have been seen in a row (at most 12).
  std::array<uint8_t, fastpack::kMaxFastScreens> next_{};
};

}  // namespace korv
