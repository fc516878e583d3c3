#include "fastscreens/fast_screen_settings.h"

#include <cctype>
#include <string>

#include "session/session.h"

namespace korv {

namespace {

constexpr int kPromptColor = 11;  // light cyan
constexpr uint8_t kRightArrow = 26;
constexpr int kInputColumn = 19, kInputRow = 10;

void writeAt(Screen& screen, int column, int row, std::string_view text) {
  screen.gotoXY(column, row);
  screen.write(text);
}

void draw(Session& session) {
  Screen& screen = session.screen;
  const Settings& settings = session.settings;
  const int option = settings.color(ColorItem::setupOptionColor);
  const int value = settings.color(ColorItem::setupValueColor);
  screen.clearWindow();
  writeAt(screen, 21, 2, "Korvalin Plus FastScreens Configuration");
  screen.textColor(option);
  writeAt(screen, 6, 6, "1) FastScreens are ");
  screen.textColor(value);
  screen.write(settings.fastScreensOn ? "Enabled" : "Disabled");
  screen.textColor(option);
  writeAt(screen, 6, 8, "2) UserID for global scan is ");
  screen.textColor(value);
  screen.write(settings.userId);
  screen.textColor(kPromptColor);
  writeAt(screen, 6, 12, "Choose one or [X] to exit --->");
}

// The idle wait of the setup screens: the clock runs until a key waits or a mouse button is down.
// A key gives its character (0 for an extended one); a click, once released, the character of the
// clicked screen row pair: rows 7-8 give "1", 9-10 "2", and so on, rows 21-22 "8". The end of
// input leaves the screen.
char readChoice(Session& session) {
  for (;;) {
    if (session.state.mousePresent) {
      int buttons = 0, x = 0, y = 0;
      session.helpers.mouseRead(buttons, x, y);
      if (buttons != 0) {
        while (buttons != 0) {
          if (session.wait(WaitRequest().forTicks(0).onInputEnd(InputEnd::endsWait)) == WaitEnd::inputEnded)
            return 'X';
          session.helpers.mouseRead(buttons, x, y);
        }
        const char row = static_cast<char>(y / 16 + 46);
        return row == '8' ? 'X' : row;
      }
    }
    const WaitEnd end =
        session.wait(WaitRequest().untilKey().forTicks(0).withMenuClock().onInputEnd(InputEnd::endsWait));
    if (end == WaitEnd::inputEnded) return 'X';
    if (end == WaitEnd::key) return static_cast<char>(session.helpers.readKey().ch);
  }
}

void editUserId(Session& session) {
  Screen& screen = session.screen;
  screen.gotoXY(kInputColumn, kInputRow);
  screen.write(kRightArrow);
  screen.clearToEndOfRow();
  screen.gotoXY(kInputColumn, kInputRow);
  screen.textColor(session.settings.color(ColorItem::setupValueColor));
  bool ended = false;
  session.settings.userId = session.machine.keyboard().readLine(screen, kChatLineLimit, ended);
}

}  // namespace

void editFastScreenSettings(Session& session, bool& settingsChanged) {
  for (;;) {
    draw(session);
    const char choice = readChoice(session);
    if (choice == '1') {
      settingsChanged = true;
      session.setFastScreensOn(!session.settings.fastScreensOn);  // a receive step's switch
    } else if (choice == '2') {
      settingsChanged = true;
      editUserId(session);
    }
    if (std::toupper(static_cast<unsigned char>(choice)) == 'X') return;
  }
}

}  // namespace korv
