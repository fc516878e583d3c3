#pragma once
// runPullDownMenu (F10): the menu bar on the top row, its boxes, keys and mouse, over the
// terminal's console. The menu only chooses: every screen and switch it offers belongs to another
// feature, handed in as MenuFeatures.
//
// While it runs the whole screen is the text window and the menu keeps its own copy of the
// screen: after each action that leaves it open, rows 2 to 25 come back from that copy (the boxes
// and whatever screen the action drew disappear). When it closes, the copy, the text colours, the
// terminal's window and the cursor are put back. "Exit to DOS" does not come back: its feature
// ends the program through the terminal's exit path.

#include <functional>

#include "menus/menu_console.h"
#include "menus/pull_down_model.h"

namespace korv {

struct MenuFeatures {
  std::function<void()> showHelp;                // the help item (showHelpScreen)
  std::function<void()> dial;                    // runDialingDirectory
  std::function<void()> emulation;               // editEmulation
  std::function<void(FileEntry)> file;           // the File box's entries
  std::function<void(SetupEntry)> setup;         // the Setup box's entries
  std::function<void(MenuToggle)> flip;          // the Toggles box: flips the switch, no message
  std::function<bool()> statusBarOn;             // which terminal window to put back at the end
};

void runPullDownMenu(MenuConsole& console, const MenuFeatures& features);

}  // namespace korv
