/*
 * Carries out text writes and renders them as readable traces. describe passes the text through
 * escaped, so a bell or backspace shows up as characters.
 */
#include "dialscreen/screen_write.h"

#include "platform/screen.h"

namespace korv {

void applyScreenWrite(Screen& screen, const ScreenWrite& write) {
  // Position and colour must be set before the write, which uses both.
  if (write.row > 0) screen.gotoXY(write.column, write.row);
  if (write.color >= 0) screen.textColor(write.color);
  screen.write(write.text);
}

std::string describe(const ScreenWrite& write) {
  std::string out = "write ";
  out += write.row > 0 ? std::to_string(write.column) + "," + std::to_string(write.row) : "cursor";
  if (write.color >= 0) out += " c" + std::to_string(write.color);
  return out + " '" + escaped(write.text) + "'";
}

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\b': out += "\\b"; break;
      case '\a': out += "\\a"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string rightAligned(long value, int width) {
  std::string digits = std::to_string(value);
  // 9 in width 2 becomes " 9" and 120 stays "120"; returning here also keeps the unsigned
  // subtraction below from wrapping.
  if (static_cast<int>(digits.size()) >= width) return digits;
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

}  // namespace korv
