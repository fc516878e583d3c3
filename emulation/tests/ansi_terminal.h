#pragma once
// A tiny terminal for the interpreter's tests: received bytes go through ansiFeed, and what it
// does not consume is written to the screen, as the incoming-character pipeline does.

#include <string>
#include <string_view>
#include <vector>

#include "emulation/ansi_interpreter.h"
#include "emulation/ansi_text_screen.h"
#include "platform/screen.h"

namespace korv::test {

struct AnsiTerminal {
  Screen screen;
  AnsiTextScreen target{screen};
  std::vector<std::string> tunes;  // music strings handed over, in order
  AnsiInterpreter ansi{target, AnsiHooks{[this](std::string_view m) { tunes.emplace_back(m); }}};
  std::string shown;  // the characters the interpreter left to the caller

  void feed(std::string_view bytes) {
    for (char ch : bytes) {
      auto c = static_cast<uint8_t>(ch);
      if (!ansi.ansiFeed(c)) {
        shown += ch;
        screen.write(c);
      }
    }
  }
  // The status line is shown: the window is screen rows 2 to 25.
  void showStatusLine() { screen.setWindow(1, 2, kScreenColumns, kScreenRows); }
};

}  // namespace korv::test
