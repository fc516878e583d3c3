// Arbitrary received bytes through the escape interpreter and the text screen, as the terminal
// shows them: no crash, nothing written outside video memory, the cursor inside the window after
// every byte, nothing collected beyond its bound, every reply a well-formed position inside the
// window, and no ESC ever left to be shown.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "emulation/ansi_interpreter.h"
#include "emulation/ansi_output.h"
#include "emulation/ansi_text_screen.h"
#include "platform/screen.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Replies must name a position inside the window: boards size their screens by them.
struct CheckedOutput final : korv::AnsiOutput {
  int rows = 0, columns = 0;
  void ansiReply(std::string_view reply) override {
    int row = 0, column = 0, length = 0;
    check(reply.size() == 8);
    const std::string text(reply);
    check(std::sscanf(text.c_str(), "\x1b[%2d;%2dR%n", &row, &column, &length) == 2 && length == 8);
    check(row >= 1 && row <= rows && column >= 1 && column <= columns);
  }
  void playAnsiMusic(std::string_view music) override { check(music.size() < korv::AnsiInterpreter::kMusicLimit); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korv;
  Screen screen;
  // The first byte picks the window: the whole screen, or below the status line.
  const bool statusLine = size > 0 && (data[0] & 1);
  if (statusLine) screen.setWindow(1, 2, kScreenColumns, kScreenRows);
  const TextWindow window = screen.window();

  AnsiTextScreen target(screen);
  CheckedOutput output;
  output.rows = window.bottom - window.top + 1;
  output.columns = window.right - window.left + 1;
  AnsiInterpreter ansi(target, output);
  for (size_t i = statusLine ? 1 : 0; i < size; ++i) {
    const bool consumed = ansi.ansiFeed(data[i]);
    check(consumed || data[i] != AnsiInterpreter::kEsc);
    if (!consumed) screen.write(data[i]);
    // The window lies right behind video memory: a write past its end would show here.
    const TextWindow& now = screen.window();
    check(now.left == window.left && now.top == window.top && now.right == window.right &&
          now.bottom == window.bottom);
    check(screen.cursorColumn() >= window.left && screen.cursorColumn() <= window.right);
    check(screen.cursorRow() >= window.top && screen.cursorRow() <= window.bottom);
    check(ansi.parameters().count() <= AnsiParameters::kMaxCount);
  }
  return 0;
}
