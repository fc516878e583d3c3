#pragma once
// A tiny terminal for the interpreter's tests: received bytes go through ansiFeed, and what it
// does not consume is written to the screen, as the incoming-character pipeline does. Replies and
// music strings are recorded in the order the interpreter hands them over.

#include <string>
#include <string_view>
#include <vector>

#include "emulation/ansi_interpreter.h"
#include "emulation/ansi_output.h"
#include "emulation/ansi_text_screen.h"
#include "platform/screen.h"

namespace korv::test {

struct RecordingOutput final : AnsiOutput {
  std::vector<std::string> replies;
  std::vector<std::string> tunes;
  void ansiReply(std::string_view reply) override { replies.emplace_back(reply); }
  void playAnsiMusic(std::string_view music) override { tunes.emplace_back(music); }
};

struct AnsiTerminal {
  Screen screen;
  AnsiTextScreen target{screen};
  RecordingOutput output;
  AnsiInterpreter ansi{target, output};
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
  const std::vector<std::string>& tunes() const { return output.tunes; }
  const std::vector<std::string>& replies() const { return output.replies; }
};

}  // namespace korv::test
