// The emulation toggles (Alt-G): a small box over the terminal screen.
#include <string>

#include "setup/menu_choice.h"
#include "setup/setup.h"
#include "setup/setup_save.h"

namespace korv {

namespace {

constexpr int kBoxLeft = 15, kBoxTop = 10, kBoxRight = 65, kBoxBottom = 14;
constexpr int kBlue = 1, kLightGrey = 7;
constexpr int kChoiceColumn = 30, kChoiceRow = 4;
constexpr uint8_t kLine = 196;

const char* onOff(bool on) { return on ? "ON " : "OFF"; }

void draw(Session& session) {
  Screen& screen = session.screen;
  const Settings& s = session.settings;
  screen.setWindow(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  screen.textBackground(kBlue);
  screen.clearWindow();
  screen.textColor(kLightGrey);
  const std::string line(9, static_cast<char>(kLine));
  screen.write(line + "Korvalin Plus Terminal Emulation" + line);
  screen.gotoXY(1, 2);
  screen.textColor(s.color(ColorItem::setupValueColor));
  screen.write(std::string(" 1> Ansi   ") + onOff(s.ansiOn) + "     2> [fcolor] " + onOff(s.fcolorOn) +
               "   3> Avatar " + onOff(s.avatarOn));
  screen.gotoXY(1, 4);
  screen.textColor(s.color(ColorItem::setupOptionColor));
  screen.write("Toggle which (0 to exit) --> ");
}

// The status refresh gives the terminal its own window back; the box takes it again, and the
// cursor its place in it.
void waitInBox(Session& session) {
  Screen& screen = session.screen;
  const int column = screen.whereX(), row = screen.whereY();
  (void)session.wait(WaitRequest().untilKey().withStatusLine());
  screen.setWindow(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  screen.gotoXY(column, row);
}

}  // namespace

void editEmulation(Session& session) {
  Screen& screen = session.screen;
  Settings& s = session.settings;
  const uint8_t attribute = screen.textAttr();
  session.helpers.saveScreen();
  // The box has no room for the menu clock: the status line keeps the time meanwhile.
  const auto idle = [&session] { waitInBox(session); };
  bool changed = false;
  for (;;) {
    draw(session);
    idle();
    screen.gotoXY(kChoiceColumn, kChoiceRow);
    const uint16_t choice = readMenuChoice(session, true, idle);
    if (choice == 1) s.ansiOn = !s.ansiOn;
    if (choice == 2) s.fcolorOn = !s.fcolorOn;
    if (choice == 3) session.setAvatarOn(!s.avatarOn);  // through the setter: a receive step's switch
    if (choice >= 1 && choice <= 3) changed = true;
    if (choice != 0) continue;
    if (!changed) break;
    screen.gotoXY(1, screen.whereY());
    bool enterPressed = false;
    Machine& machine = session.machine;
    askToSave(session, [&machine](const Settings& settings) { return saveSettings(machine, settings); },
              enterPressed);
    if (!enterPressed) break;
  }
  screen.setWindow(1, session.state.statusBarOn ? 2 : 1, kScreenColumns, kScreenRows);
  session.helpers.restoreScreen();
  screen.setTextAttr(attribute);
}

}  // namespace korv
