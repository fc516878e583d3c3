// Arbitrary received bytes through the Avatar commands on the text screen, handed over as the
// terminal hands them: no crash, nothing written outside video memory, the cursor inside the window
// after every byte, and a wait for a parameter that always ends.

#include <cstdint>
#include <cstdlib>

#include "emulation/ansi_text_screen.h"
#include "emulation/avatar_interpreter.h"
#include "platform/screen.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korv;
  Screen screen;
  // The first byte picks the window (the whole screen, or below the status line) and what a NUL
  // stands for: time passing without a byte, or the carrier going.
  const uint8_t mode = size > 0 ? data[0] : 0;
  if (mode & 1) screen.setWindow(1, 2, kScreenColumns, kScreenRows);
  const bool nulIsCarrierLoss = (mode & 2) != 0;
  const TextWindow window = screen.window();

  AnsiTextScreen target(screen);
  AvatarInterpreter avatar(target);
  for (size_t i = 1; i < size; ++i) {
    const uint8_t c = data[i];
    if (c == 0 && avatar.waiting()) {
      if (nulIsCarrierLoss) {
        avatar.giveUp();
      } else {
        for (int tick = 0; tick < AvatarInterpreter::kParameterWaitTicks; ++tick) avatar.tick();
      }
      check(!avatar.waiting());
    } else if (avatar.waiting()) {
      avatar.feed(c);
    } else if (c == AvatarInterpreter::kCtrlV) {
      avatar.avatarCommand();
    } else if (c == AvatarInterpreter::kCtrlY) {
      avatar.avatarRepeat();
    } else if (!avatar.avatarInsert(c)) {
      screen.write(c);
    }
    // The window lies right behind video memory: a write past its end would show here.
    const TextWindow& now = screen.window();
    check(now.left == window.left && now.top == window.top && now.right == window.right &&
          now.bottom == window.bottom);
    check(screen.cursorColumn() >= window.left && screen.cursorColumn() <= window.right);
    check(screen.cursorRow() >= window.top && screen.cursorRow() <= window.bottom);
  }
  return 0;
}
