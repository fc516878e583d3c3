#include "menus/pull_down_menu.h"

#include <algorithm>

#include "menus/pull_down_draw.h"
#include "platform/machine.h"

namespace korv {
namespace {

template <typename F, typename... A>
void call(const F& feature, A... arguments) {
  if (feature) feature(arguments...);
}

void carryOut(const MenuAction& action, const MenuFeatures& features) {
  switch (action.command) {
    case MenuCommand::None: break;
    case MenuCommand::ShowHelp: call(features.showHelp); break;
    case MenuCommand::Dial: call(features.dial); break;
    case MenuCommand::Emulation: call(features.emulation); break;
    case MenuCommand::File: call(features.file, static_cast<FileEntry>(action.entry)); break;
    case MenuCommand::Setup: call(features.setup, static_cast<SetupEntry>(action.entry)); break;
    case MenuCommand::Toggle: call(features.flip, static_cast<MenuToggle>(action.entry)); break;
  }
}

}  // namespace

void runPullDownMenu(MenuConsole& console, const MenuFeatures& features) {
  Screen& screen = console.screen();
  VideoMemory copy = screen.video();
  const uint8_t attr = screen.textAttr();
  const int cursorColumn = screen.cursorColumn(), cursorRow = screen.cursorRow();
  screen.setWindow(1, 1, kScreenColumns, kScreenRows);

  PullDownMenu menu;
  while (menu.isOpen()) {
    drawMenu(screen.video(), menu);
    screen.touch();
    MenuAction action;
    if (console.waitForKeyOrButton() == MenuWake::Key) {
      action = menu.key(console.nextKey());
    } else if (menu.clickWaitsForRelease()) {
      MouseState at = console.waitForRelease();
      action = menu.click(at.x / 8, at.y / 8);
    } else {
      MouseState at = console.mouse();
      action = menu.press(at.x / 8, at.y / 8);
    }
    carryOut(action, features);
    if (action == MenuAction{MenuCommand::Toggle, static_cast<int>(MenuToggle::StatusBar)}) {
      // The switch clears the top row, as Alt-F6 does; the row the menu puts back at the end is
      // its copy's, so that is cleared too, or a status line would stay there as terminal text.
      for (int column = 0; column < kScreenColumns; ++column) {
        copy[static_cast<size_t>(column * 2)] = ' ';
        copy[static_cast<size_t>(column * 2 + 1)] = attr;
      }
    }
    if (menu.isOpen()) {
      // Rows 2 to 25 from the menu's copy: a box, or a screen the action left, disappears.
      std::copy(copy.begin() + kScreenColumns * 2, copy.end(), screen.video().begin() + kScreenColumns * 2);
    }
  }

  screen.video() = copy;
  screen.touch();
  screen.setTextAttr(attr);
  bool statusBar = features.statusBarOn ? features.statusBarOn() : true;
  screen.setWindow(1, statusBar ? 2 : 1, kScreenColumns, kScreenRows);
  screen.gotoXY(cursorColumn, cursorRow - screen.window().top + 1);
}

}  // namespace korv
