#pragma once
// A piece of text for the screen, as the dialing screen's state machines hand it out: where it
// goes, in what colour, and the text itself, written through the text layer (so a bell rings and
// backspaces move the cursor as they would on the console).

#include <string>
#include <string_view>

namespace korv {

class Screen;

struct ScreenWrite {
  int column = 0, row = 0;  // screen position from 1; row 0 writes at the cursor
  int color = -1;           // a foreground as textColor takes it (background kept); -1 keeps the attribute
  std::string text;
  bool operator==(const ScreenWrite&) const = default;
};

// Carries the write out. The position is taken relative to the current window, which is the whole
// screen while the dialing directory is shown.
void applyScreenWrite(Screen& screen, const ScreenWrite& write);

// "write 1,23 c15 '99'" (control characters as \r \n \b \a): for test tables and traces.
std::string describe(const ScreenWrite& write);
// The text with its control characters written as \r \n \b \a.
std::string escaped(std::string_view text);

// `value` right-aligned in a field of `width` columns; a longer number is written whole, as the
// console's formatted write does.
std::string rightAligned(long value, int width);

}  // namespace korv
