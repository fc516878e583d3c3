#include "menus/session_console.h"

#include "session/session.h"

namespace korv {

namespace {
// A wait that runs something on each pass (the help screen's thank-you line) comes back once a
// timer tick: the line moves on at the pace of the clock rather than as fast as the processor can
// spin, which on this machine would be a blur and a core kept busy.
constexpr uint64_t kPassMicros = 54925;
}  // namespace

Machine& SessionConsole::machine() { return session_.machine; }

MenuWake SessionConsole::waitForKeyOrButton(const std::function<void()>& pass) {
  for (;;) {
    if (pass) pass();
    WaitRequest request = WaitRequest().untilKey().untilMouseButton();
    if (pass) request.until(session_.machine.nowMicros() + kPassMicros);
    switch (session_.wait(request)) {
      case WaitEnd::key: return MenuWake::Key;
      case WaitEnd::mouse: return MenuWake::Button;
      default: break;
    }
    // No key can come any more: the end of the program, as every key read then is.
    if (session_.machine.inputEnded()) session_.machine.halt(0);
  }
}

Key SessionConsole::nextKey() { return session_.machine.keyboard().readKeyWhole(); }

MouseState SessionConsole::mouse() {
  if (!session_.machine.mouse().present()) return {};
  return session_.machine.mouse().state();
}

MouseState SessionConsole::waitForRelease() {
  Machine& m = session_.machine;
  while (m.mouse().present() && m.mouse().state().buttons != 0) {
    if (m.inputEnded()) m.halt(0);
    m.idle();
  }
  return m.mouse().state();
}

std::string SessionConsole::readLine(size_t maxLength) {
  return session_.machine.keyboard().readLine(session_.screen, maxLength);
}

void SessionConsole::saveScreen() { session_.helpers.saveScreen(); }
void SessionConsole::restoreScreen() { session_.helpers.restoreScreen(); }

}  // namespace korv
