#pragma once
// The pull-down menu (F10) as a state machine: keys and mouse events in, the state of the bar and
// its boxes and the feature to start out. It draws nothing and starts nothing itself:
// pull_down_draw.h draws a state, runPullDownMenu (pull_down_menu.h) feeds it and starts what it
// asks for.
//
// The bar has six items; File, Setup and Toggles open a box below it, the others start a screen.
// A box reports a key back when it closes: a blank when it carried something out or Left/Right
// moved the bar, otherwise the key that closed it. When the box was opened with Enter, the bar
// takes that key as if it had been typed on it (so Escape closes the whole menu); a box opened
// any other way leaves the menu open whatever it reports.

#include <cstdint>
#include <string_view>

#include "platform/keyboard.h"

namespace korv {

enum class BarItem { Help, File, Dial, Setup, Emulation, Toggles };
constexpr int kBarItems = 6;

enum class MenuState { Bar, FileBox, SetupBox, TogglesBox, Closed };

enum class FileEntry { Edit, View, Download, Upload, Script, JumpToDos, ExitToDos };
enum class SetupEntry { Macros, OnlineScripts, Communications, VideoAdjust, FastScreenConfig, TranslateTable };
// The switches of the Toggles box, in its order; each is the switch of the hot key in its text.
enum class MenuToggle {
  ChatMode,      // Alt-O  chatMode
  OnlineScripts, // Alt-T  scriptsOn
  FastMenu,      // Alt-F1 fastScreensOn
  DecodeAscii,   // Alt-F2 decodeAsciiOn
  WriteAscii,    // Alt-F3 writeAsciiOn
  AutoUpload,    // Alt-F4 autoUpload
  NoBeep,        // Alt-F5 quietMode
  StatusBar,     // Alt-F6 statusBarOn
  Rainbow,       // Alt-F7 rainbowOn
  Music,         // Alt-F8 musicOn
  QuoteReverse,  // Alt-F9 quoteReverseOn
  Capture,       // Alt-F10 capture
};

// What the menu asks to be carried out. When the menu is Closed afterwards, it closes once that
// has run.
enum class MenuCommand { None, ShowHelp, Dial, Emulation, File, Setup, Toggle };
struct MenuAction {
  MenuCommand command = MenuCommand::None;
  int entry = 0;  // File, Setup, Toggle: the entry (FileEntry, SetupEntry, MenuToggle value)
  bool operator==(const MenuAction&) const = default;
};

// One box: where it hangs and what it holds. Columns and rows count from 1.
struct BoxEntry {
  std::string_view text;  // the row as drawn, in the PC character set (borders included)
  char letter;            // the entry's letter, either case
  int letterColumn;       // where the letter is drawn in its colour
};
struct BoxLayout {
  BarItem item;
  int left;                           // column of the left border
  const BoxEntry* entries;
  int count;                          // entries on rows 2 .. count + 1; the border row below
  int highlightFirst, highlightLast;  // columns of the selected entry's highlight
  int barFirst, barLast;              // bar columns highlighted while the box is open
};
const BoxLayout& boxLayout(MenuState box);  // FileBox, SetupBox, TogglesBox

// The bar's items: the columns highlighted when selected (also where the mouse selects it) and
// the column of the letter.
struct BarSpan {
  int first, last, letterColumn;
};
BarSpan barSpan(BarItem item);

class PullDownMenu {
 public:
  MenuState state() const { return state_; }
  BarItem selected() const { return selected_; }
  int boxEntry() const { return entry_; }  // the selected entry of the open box, from 0
  bool isOpen() const { return state_ != MenuState::Closed; }

  // A key read on the bar or in the open box.
  MenuAction key(Key key);
  // The mouse. On the bar the menu waits until the buttons are released and then takes the
  // pointer (`click`); in a box a press acts at once (`press`). Positions are cells from 0.
  bool clickWaitsForRelease() const { return state_ == MenuState::Bar; }
  MenuAction click(int column, int row);
  MenuAction press(int column, int row);

 private:
  MenuAction barKey(Key key);
  MenuAction barLetter(char letter);
  MenuAction enter();
  MenuAction openBox(MenuState box, bool withEnter);
  MenuAction boxKey(Key key);
  MenuAction runEntry(int entry);
  MenuAction closeBox(Key report);
  MenuAction close() {
    state_ = MenuState::Closed;
    return {};
  }

  MenuState state_ = MenuState::Bar;
  BarItem selected_ = BarItem::File;
  int entry_ = 0;
  bool openedWithEnter_ = false;
  Key lastKey_{};  // the bar's and the boxes' one key variable, which a box reports back through
};

}  // namespace korv
