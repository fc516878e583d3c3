#include "setup/setup_input.h"

namespace korv {

namespace {
constexpr int kClockColumn = 68;
constexpr int kClockWidth = 11;  // "12:00:00 PM"
constexpr uint8_t kBackspace = 8, kReturn = 13, kFirstPrintable = 32;
}  // namespace

MenuInput idleWait(Session& session, bool mouse) {
  WaitRequest request = WaitRequest().untilKey().withMenuClock();
  if (mouse) request.untilMouseButton();
  MenuInput input;
  if (session.wait(request) != WaitEnd::mouse) return input;
  int buttons = 0, x = 0, y = 0;
  session.helpers.mouseRead(buttons, x, y);
  input.click = true;
  input.screenRow = y / 8;
  return input;
}

void idleWaitForKey(Session& session) { (void)idleWait(session, false); }

void waitForRelease(Session& session) {
  // A tick at a time: the driver only answers when asked.
  while (session.mouseButtonDown()) (void)session.wait(WaitRequest().forTicks(0));
}

int windowRow(const Session& session, int screenRow) { return screenRow + 2 - session.screen.window().top; }

void blankMenuClock(Session& session) {
  Screen& screen = session.screen;
  int column = screen.whereX(), row = screen.whereY();
  screen.gotoXY(kClockColumn, 2);
  screen.write(std::string(kClockWidth, ' '));
  screen.gotoXY(column, row);
}

std::string readSettingLine(Session& session, size_t maxLength) {
  Screen& screen = session.screen;
  std::string line;
  for (;;) {
    Key key = session.helpers.readKey();
    if (key.ch == kReturn) break;
    if (key.ch == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        screen.write(kBackspace);
        screen.write(' ');
        screen.write(kBackspace);
      }
      continue;
    }
    if (key.ch < kFirstPrintable || line.size() >= maxLength) continue;
    line.push_back(static_cast<char>(key.ch));
    screen.write(key.ch);
  }
  screen.write(kReturn);
  screen.write(uint8_t{10});
  return line;
}

}  // namespace korv
