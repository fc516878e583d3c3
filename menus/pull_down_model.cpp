#include "menus/pull_down_model.h"

namespace korv {
namespace {

constexpr BoxEntry kFileEntries[] = {
    {"\xB3 Edit          ALT-E \xB3", 'E', 7},
    {"\xB3 View          ALT-V \xB3", 'V', 7},
    {"\xB3 Download       PGDN \xB3", 'D', 7},
    {"\xB3 Upload         PGUP \xB3", 'U', 7},
    {"\xB3 Script        ALT-F \xB3", 'S', 7},
    {"\xB3 Jump to DOS   ALT-R \xB3", 'J', 7},
    {"\xB3 Exit to DOS   ALT-X \xB3", 'X', 8},
};
constexpr BoxEntry kSetupEntries[] = {
    {"\xB3 Macros             \xB3", 'M', 19},
    {"\xB3 Online Scripts     \xB3", 'O', 19},
    {"\xB3 Communications     \xB3", 'C', 19},
    {"\xB3 Video Adjust       \xB3", 'V', 19},
    {"\xB3 FastScreen Config  \xB3", 'F', 19},
    {"\xB3 Translate Table    \xB3", 'T', 19},
};
constexpr BoxEntry kToggleEntries[] = {
    {"\xB3 ChatMode      ALT-O \xB3", 'H', 38},
    {"\xB3 OnlineScripts ALT-T \xB3", 'O', 37},
    {"\xB3 FastMenu     ALT F1 \xB3", 'F', 37},
    {"\xB3 Decode Ascii ALT F2 \xB3", 'D', 37},
    {"\xB3 Write Ascii  ALT F3 \xB3", 'W', 37},
    {"\xB3 Auto Upload  ALT F4 \xB3", 'A', 37},
    {"\xB3 No Beep      ALT F5 \xB3", 'N', 37},
    {"\xB3 StatusBar    ALT F6 \xB3", 'S', 37},
    {"\xB3 Rainbow [fc] ALT F7 \xB3", 'R', 37},
    {"\xB3 Music        ALT F8 \xB3", 'M', 37},
    {"\xB3 QuoteReverse ALT F9 \xB3", 'Q', 37},
    {"\xB3 Capture      ALT F10\xB3", 'C', 37},
};

template <size_t N>
constexpr bool sameWidth(const BoxEntry (&entries)[N], size_t width) {
  for (const BoxEntry& e : entries) {
    if (e.text.size() != width) return false;
  }
  return true;
}
static_assert(sameWidth(kFileEntries, 23) && sameWidth(kSetupEntries, 22) && sameWidth(kToggleEntries, 23));

constexpr BoxLayout kFileBox{BarItem::File, 5, kFileEntries, 7, 6, 26, 5, 10};
constexpr BoxLayout kSetupBox{BarItem::Setup, 17, kSetupEntries, 6, 18, 37, 18, 23};
// The Toggles highlight takes in the right border too, as it always has.
constexpr BoxLayout kTogglesBox{BarItem::Toggles, 35, kToggleEntries, 12, 36, 57, 37, 43};

constexpr BarSpan kBarSpans[kBarItems] = {{2, 4, 3}, {5, 11, 6}, {12, 17, 13}, {18, 25, 19}, {26, 36, 27}, {37, 46, 38}};

char upper(uint8_t c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

BarItem neighbour(BarItem item, int step) {
  return static_cast<BarItem>((static_cast<int>(item) + step + kBarItems) % kBarItems);
}

MenuAction run(MenuCommand command, int entry = 0) { return MenuAction{command, entry}; }

}  // namespace

const BoxLayout& boxLayout(MenuState box) {
  switch (box) {
    case MenuState::SetupBox: return kSetupBox;
    case MenuState::TogglesBox: return kTogglesBox;
    default: return kFileBox;
  }
}

BarSpan barSpan(BarItem item) { return kBarSpans[static_cast<int>(item)]; }

MenuAction PullDownMenu::key(Key key) {
  lastKey_ = key;
  switch (state_) {
    case MenuState::Bar: return barKey(key);
    case MenuState::Closed: return {};
    default: return boxKey(key);
  }
}

MenuAction PullDownMenu::barKey(Key key) {
  if (key.ch == 13) return enter();
  if (key.ch != 0) return barLetter(upper(key.ch));
  switch (key.scan) {
    case scan::kLeft: selected_ = neighbour(selected_, -1); return {};
    case scan::kRight: selected_ = neighbour(selected_, 1); return {};
    case scan::kDown:
      switch (selected_) {
        case BarItem::File: return openBox(MenuState::FileBox, false);
        case BarItem::Setup: return openBox(MenuState::SetupBox, false);
        case BarItem::Toggles: return openBox(MenuState::TogglesBox, false);
        default: return {};
      }
    case 0x20: return barLetter('D');  // Alt-D
    case 0x1F: return barLetter('S');  // Alt-S
    case 0x12: return barLetter('E');  // Alt-E
    case 0x14: return barLetter('T');  // Alt-T
    case 0x66: return barLetter('F');  // Ctrl-F9
    default: return close();
  }
}

// A letter on the bar (or reported by a box opened with Enter): the item starts and the menu
// stays; a blank does nothing; anything else closes the menu.
MenuAction PullDownMenu::barLetter(char letter) {
  switch (letter) {
    case 'F': return openBox(MenuState::FileBox, false);
    case 'D': return run(MenuCommand::Dial);
    case 'S': return openBox(MenuState::SetupBox, false);
    case 'E': return run(MenuCommand::Emulation);
    case 'T': return openBox(MenuState::TogglesBox, false);
    case ' ': return {};
    default: return close();
  }
}

// Enter carries out the selected item; the screens it starts close the menu after them.
MenuAction PullDownMenu::enter() {
  switch (selected_) {
    case BarItem::Help: close(); return run(MenuCommand::ShowHelp);
    case BarItem::File: return openBox(MenuState::FileBox, true);
    case BarItem::Dial: close(); return run(MenuCommand::Dial);
    case BarItem::Setup: return openBox(MenuState::SetupBox, true);
    case BarItem::Emulation: close(); return run(MenuCommand::Emulation);
    case BarItem::Toggles: return openBox(MenuState::TogglesBox, true);
  }
  return {};
}

MenuAction PullDownMenu::openBox(MenuState box, bool withEnter) {
  state_ = box;
  entry_ = 0;
  openedWithEnter_ = withEnter;
  return {};
}

MenuAction PullDownMenu::boxKey(Key key) {
  const BoxLayout& box = boxLayout(state_);
  if (key.ch == 0) {
    switch (key.scan) {
      case scan::kUp: entry_ = (entry_ + box.count - 1) % box.count; return {};
      case scan::kDown: entry_ = (entry_ + 1) % box.count; return {};
      case scan::kLeft:
      case scan::kRight:
        selected_ = neighbour(box.item, key.scan == scan::kLeft ? -1 : 1);
        return closeBox(Key{' ', 0});
      default: return {};  // the box is drawn again
    }
  }
  if (key.ch == 13) return runEntry(entry_);
  for (int i = 0; i < box.count; ++i) {
    if (upper(key.ch) == box.entries[i].letter) return runEntry(i);
  }
  return closeBox(key);
}

// The entry is carried out and the box closes, reporting a blank.
MenuAction PullDownMenu::runEntry(int entry) {
  MenuCommand command = state_ == MenuState::FileBox    ? MenuCommand::File
                        : state_ == MenuState::SetupBox ? MenuCommand::Setup
                                                        : MenuCommand::Toggle;
  closeBox(Key{' ', 0});
  return run(command, entry);
}

MenuAction PullDownMenu::closeBox(Key report) {
  state_ = MenuState::Bar;
  lastKey_ = report;
  if (!openedWithEnter_) return {};
  // Taken as typed on the bar, but only as a character: a box reports no extended keys, and a
  // reported Enter (a press beside the box after Enter opened it) closes the menu.
  if (report.ch == 0 || report.ch == 13) return close();
  return barLetter(upper(report.ch));
}

MenuAction PullDownMenu::click(int column, int row) {
  if (state_ != MenuState::Bar) return {};
  if (row == 0) {
    // The mouse reaches the five items after the help item, over their highlighted columns.
    static constexpr char kLetters[kBarItems] = {0, 'F', 'D', 'S', 'E', 'T'};
    for (int item = 1; item < kBarItems; ++item) {
      BarSpan span = kBarSpans[item];
      if (column + 1 >= span.first && column + 1 <= span.last) return barLetter(kLetters[item]);
    }
  }
  return close();
}

MenuAction PullDownMenu::press(int /*column*/, int row) {
  if (state_ == MenuState::Bar || state_ == MenuState::Closed) return {};
  const BoxLayout& box = boxLayout(state_);
  // Entry rows are screen rows 2 .. count + 1, cell rows 1 .. count.
  if (row >= 1 && row <= box.count) return runEntry(row - 1);
  return closeBox(lastKey_);
}

}  // namespace korv
