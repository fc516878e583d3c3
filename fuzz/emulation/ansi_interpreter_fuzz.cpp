// Arbitrary received bytes through the escape interpreter and the text screen, as the terminal
// shows them: no crash, nothing written outside video memory, the cursor inside the window after
// every byte, and nothing collected beyond its bound.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "emulation/ansi_interpreter.h"
#include "emulation/ansi_text_screen.h"
#include "platform/screen.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korv;
  Screen screen;
  // The first byte picks the window: the whole screen, or below the status line.
  const bool statusLine = size > 0 && (data[0] & 1);
  if (statusLine) screen.setWindow(1, 2, kScreenColumns, kScreenRows);
  const TextWindow window = screen.window();

  AnsiTextScreen target(screen);
  AnsiInterpreter ansi(target, AnsiHooks{[](std::string_view music) {
                         check(music.size() < AnsiInterpreter::kMusicLimit);
                       }});
  for (size_t i = statusLine ? 1 : 0; i < size; ++i) {
    if (!ansi.ansiFeed(data[i])) screen.write(data[i]);
    // The window lies right behind video memory: a write past its end would show here.
    const TextWindow& now = screen.window();
    check(now.left == window.left && now.top == window.top && now.right == window.right &&
          now.bottom == window.bottom);
    check(screen.cursorColumn() >= window.left && screen.cursorColumn() <= window.right);
    check(screen.cursorRow() >= window.top && screen.cursorRow() <= window.bottom);
    check(ansi.parameters().count() <= AnsiParameters::kMaxCount);
    if (ansi.ansiReplyPending()) {
      check(ansi.ansiReply().size() <= 255);
      ansi.clearAnsiReply();
    }
  }
  return 0;
}
