// The pull-down menu's state machine: keys on the bar and in the boxes, what a box reports back,
// and the mouse, as tables of key sequences and the state and request they end in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/pull_down_model.h"

namespace korv {
namespace {

// Feeds keys and mouse presses to a PullDownMenu, without a screen or machine, and compares its
// state, the selected item and the MenuAction it returns. Small helpers build the keys and the
// expected actions, and check replays one table row on a new menu. A box remembers how it was
// opened: after Enter, a key it does not know is handed to the bar, which acts on it, while after
// Down, or on Escape after a letter, the menu just goes back to the bar. For the mouse,
// clickWaitsForRelease separates click, for the bar, from press, for an open box.
constexpr Key kEnter{13, 0}, kEscape{27, 0}, kSpace{' ', 0};
// An ordinary key has its character and scan code 0. ext is the reverse: character 0 says that the
// scan code names the key.
Key ch(char c) { return Key{static_cast<uint8_t>(c), 0}; }
Key ext(uint8_t scanCode) { return Key{0, scanCode}; }
const Key kLeft = ext(scan::kLeft), kRight = ext(scan::kRight), kUp = ext(scan::kUp), kDown = ext(scan::kDown);

MenuAction none() { return {}; }
MenuAction run(MenuCommand command, int entry = 0) { return MenuAction{command, entry}; }
// The entry's number is its place in the box from 0, so ExitToDos, the last of seven, becomes 6.
MenuAction file(FileEntry e) { return run(MenuCommand::File, static_cast<int>(e)); }
MenuAction setup(SetupEntry e) { return run(MenuCommand::Setup, static_cast<int>(e)); }
MenuAction toggle(MenuToggle t) { return run(MenuCommand::Toggle, static_cast<int>(t)); }

// One replay on a new menu and how it must end. Rows that end on the bar or closed omit entry,
// since it is compared only for an open box.
struct Case {
  std::string name;
  std::vector<Key> keys;
  MenuState state;
  BarItem selected;
  MenuAction last;  // what the last key asked for
  int entry = 0;    // the box's selected entry, when one is open
};

void check(const Case& c) {
  PullDownMenu menu;
  MenuAction action;
  // Each answer replaces the one before, so an action asked for midway goes unchecked. With no
  // keys, as in the first row of the bar table, the default-constructed action stands and must
  // equal none().
  for (Key key : c.keys) action = menu.key(key);
  EXPECT_EQ(menu.state(), c.state) << c.name;
  EXPECT_EQ(menu.selected(), c.selected) << c.name;
  EXPECT_EQ(action, c.last) << c.name;
  if (c.state != MenuState::Bar && c.state != MenuState::Closed) {
    EXPECT_EQ(menu.boxEntry(), c.entry) << c.name;
  }
}

TEST(PullDownMenuModel, KeysOnTheBar) {
  // A letter acts on its own item and leaves the selection alone, so S opens the Setup box with
  // File still selected; Enter and Down go by the selection. Enter on Dial also closes the menu,
  // where the letter D leaves it open. The items form a ring: Right five times from File passes
  // Dial, Setup, Emulation and Toggles and ends on help.
  const Case cases[] = {
      {"opens on File", {}, MenuState::Bar, BarItem::File, none()},
      {"Enter opens the File box", {kEnter}, MenuState::FileBox, BarItem::File, none()},
      {"F", {ch('F')}, MenuState::FileBox, BarItem::File, none()},
      {"f", {ch('f')}, MenuState::FileBox, BarItem::File, none()},
      {"D dials and stays", {ch('d')}, MenuState::Bar, BarItem::File, run(MenuCommand::Dial)},
      {"S", {ch('S')}, MenuState::SetupBox, BarItem::File, none()},
      {"E starts emulation and stays", {ch('e')}, MenuState::Bar, BarItem::File, run(MenuCommand::Emulation)},
      {"T", {ch('t')}, MenuState::TogglesBox, BarItem::File, none()},
      {"blank", {kSpace}, MenuState::Bar, BarItem::File, none()},
      {"Escape closes", {kEscape}, MenuState::Closed, BarItem::File, none()},
      {"another letter closes", {ch('x')}, MenuState::Closed, BarItem::File, none()},
      {"Left to help", {kLeft}, MenuState::Bar, BarItem::Help, none()},
      {"Left from help wraps to Toggles", {kLeft, kLeft}, MenuState::Bar, BarItem::Toggles, none()},
      {"Right from Toggles wraps to help", {kRight, kRight, kRight, kRight, kRight}, MenuState::Bar, BarItem::Help, none()},
      {"Enter on help shows it and closes", {kLeft, kEnter}, MenuState::Closed, BarItem::Help, run(MenuCommand::ShowHelp)},
      {"Enter on Dial closes after", {kRight, kEnter}, MenuState::Closed, BarItem::Dial, run(MenuCommand::Dial)},
      {"Enter on Setup", {kRight, kRight, kEnter}, MenuState::SetupBox, BarItem::Setup, none()},
      {"Enter on Emulation closes after", {kRight, kRight, kRight, kEnter}, MenuState::Closed, BarItem::Emulation,
       run(MenuCommand::Emulation)},
      {"Enter on Toggles", {kLeft, kLeft, kEnter}, MenuState::TogglesBox, BarItem::Toggles, none()},
      {"Down opens File", {kDown}, MenuState::FileBox, BarItem::File, none()},
      {"Down on Dial does nothing", {kRight, kDown}, MenuState::Bar, BarItem::Dial, none()},
      {"Down on Toggles", {kLeft, kLeft, kDown}, MenuState::TogglesBox, BarItem::Toggles, none()},
      {"Alt-D", {ext(0x20)}, MenuState::Bar, BarItem::File, run(MenuCommand::Dial)},
      {"Alt-S", {ext(0x1F)}, MenuState::SetupBox, BarItem::File, none()},
      {"Alt-E", {ext(0x12)}, MenuState::Bar, BarItem::File, run(MenuCommand::Emulation)},
      {"Alt-T", {ext(0x14)}, MenuState::TogglesBox, BarItem::File, none()},
      {"Ctrl-F9", {ext(0x66)}, MenuState::FileBox, BarItem::File, none()},
      {"another extended key closes", {ext(scan::kF1)}, MenuState::Closed, BarItem::File, none()},
      {"Up closes", {kUp}, MenuState::Closed, BarItem::File, none()},
  };
  for (const Case& c : cases) check(c);
}

TEST(PullDownMenuModel, KeysInABoxAndWhatTheBarDoesWithTheReport) {
  // The box tries its own letters before it reports a key: D is Download in the File box, but
  // Setup has no D, so the bar receives it and dials. In the last row Enter opens the File box and
  // the reported t opens Toggles; as a letter opened that box, Escape stops at the bar. Left and
  // Right go to the neighbour without opening its box.
  const Case cases[] = {
      {"Enter carries out the entry, the menu stays", {kEnter, kEnter}, MenuState::Bar, BarItem::File, file(FileEntry::Edit)},
      {"D in the File box is Download", {ch('F'), ch('D')}, MenuState::Bar, BarItem::File, file(FileEntry::Download)},
      {"x is Exit to DOS", {ch('F'), ch('x')}, MenuState::Bar, BarItem::File, file(FileEntry::ExitToDos)},
      {"Enter on Exit to DOS", {kEnter, kUp, kEnter}, MenuState::Bar, BarItem::File, file(FileEntry::ExitToDos)},
      {"Up wraps to the last entry", {ch('F'), kUp}, MenuState::FileBox, BarItem::File, none(), 6},
      {"Down wraps to the first", {ch('F'), kDown, kDown, kDown, kDown, kDown, kDown, kDown}, MenuState::FileBox,
       BarItem::File, none(), 0},
      {"Down", {ch('S'), kDown, kDown}, MenuState::SetupBox, BarItem::File, none(), 2},
      {"other extended keys redraw", {ch('F'), kDown, ext(scan::kF10)}, MenuState::FileBox, BarItem::File, none(), 1},
      {"Right from File to Dial, not started", {ch('F'), kRight}, MenuState::Bar, BarItem::Dial, none()},
      {"Left from File to help", {kEnter, kLeft}, MenuState::Bar, BarItem::Help, none()},
      {"Left from Setup to Dial", {ch('S'), kLeft}, MenuState::Bar, BarItem::Dial, none()},
      {"Right from Setup to Emulation", {kRight, kRight, kEnter, kRight}, MenuState::Bar, BarItem::Emulation, none()},
      {"Left from Toggles to Emulation", {ch('T'), kLeft}, MenuState::Bar, BarItem::Emulation, none()},
      {"Right from Toggles to help", {ch('T'), kRight}, MenuState::Bar, BarItem::Help, none()},
      {"the neighbour is the box's, not the selected item's", {kLeft, ch('S'), kRight}, MenuState::Bar,
       BarItem::Emulation, none()},
      {"Escape after Enter closes everything", {kEnter, kEscape}, MenuState::Closed, BarItem::File, none()},
      {"Escape after a letter leaves the bar", {ch('F'), kEscape}, MenuState::Bar, BarItem::File, none()},
      {"a reported T opens Toggles", {kEnter, ch('t')}, MenuState::TogglesBox, BarItem::File, none()},
      {"a reported D dials", {kRight, kRight, kEnter, ch('d')}, MenuState::Bar, BarItem::Setup, run(MenuCommand::Dial)},
      {"a reported E starts emulation", {kRight, kRight, kEnter, ch('E')}, MenuState::Bar, BarItem::Setup,
       run(MenuCommand::Emulation)},
      {"a reported blank keeps the bar", {kEnter, kSpace}, MenuState::Bar, BarItem::File, none()},
      {"another reported key closes", {kEnter, ch('q')}, MenuState::Closed, BarItem::File, none()},
      {"after Down the report does not matter", {kDown, ch('q')}, MenuState::Bar, BarItem::File, none()},
      {"a box opened by a reported letter is not an Enter box", {kEnter, ch('t'), kEscape}, MenuState::Bar,
       BarItem::File, none()},
  };
  for (const Case& c : cases) check(c);
}

TEST(PullDownMenuModel, EveryEntryByLetterAndByEnter) {
  // letters holds each entry's key in box order, so a letter's index is also the entry number the
  // action must carry.
  struct Box {
    char opener;
    std::string letters;
    MenuCommand command;
  } boxes[] = {
      {'F', "EVDUSJX", MenuCommand::File},
      {'S', "MOCVFT", MenuCommand::Setup},
      {'T', "HOFDWANSRMQC", MenuCommand::Toggle},
  };
  for (const Box& box : boxes) {
    for (size_t i = 0; i < box.letters.size(); ++i) {
      for (bool small : {false, true}) {
        PullDownMenu menu;
        menu.key(ch(box.opener));
        // The letters are all capitals, so the offset gives the small one: 'E' - 'A' + 'a' is 'e'.
        char letter = small ? static_cast<char>(box.letters[i] - 'A' + 'a') : box.letters[i];
        EXPECT_EQ(menu.key(ch(letter)), run(box.command, static_cast<int>(i))) << box.opener << letter;
        EXPECT_EQ(menu.state(), MenuState::Bar) << box.opener << letter;
      }
      PullDownMenu menu;
      menu.key(ch(box.opener));
      // A newly opened box starts on entry 0, so i steps down select entry i without wrapping;
      // Jump-free counting makes index 5 take five steps.
      for (size_t down = 0; down < i; ++down) menu.key(kDown);
      EXPECT_EQ(menu.key(kEnter), run(box.command, static_cast<int>(i))) << box.opener << " Enter " << i;
    }
  }
  // The Toggles letters name the switches in their order.
  PullDownMenu menu;
  // One menu serves all three pairs, since carrying out an entry returns it to the bar. S is the
  // status bar switch inside Toggles but opens Setup from the bar.
  menu.key(ch('T'));
  EXPECT_EQ(menu.key(ch('S')), toggle(MenuToggle::StatusBar));
  menu.key(ch('T'));
  EXPECT_EQ(menu.key(ch('H')), toggle(MenuToggle::ChatMode));
  menu.key(ch('S'));
  EXPECT_EQ(menu.key(ch('V')), setup(SetupEntry::VideoAdjust));
}

TEST(PullDownMenuModel, MouseOnTheBarTakesTheHighlightColumns) {
  // Both end columns of each item are tried, the same ranges that drawMenuBar highlights: File
  // answers from 5 to 11 and Dial takes over at 12. A click on Dial leaves the bar open, unlike
  // Enter on it.
  struct Click {
    int column;  // screen column from 1
    MenuState state;
    MenuAction action;
  } clicks[] = {
      {1, MenuState::Closed, none()},       {2, MenuState::Closed, none()},  // the help item is not reachable
      {4, MenuState::Closed, none()},       {5, MenuState::FileBox, none()},
      {11, MenuState::FileBox, none()},     {12, MenuState::Bar, run(MenuCommand::Dial)},
      {17, MenuState::Bar, run(MenuCommand::Dial)}, {18, MenuState::SetupBox, none()},
      {25, MenuState::SetupBox, none()},    {26, MenuState::Bar, run(MenuCommand::Emulation)},
      {36, MenuState::Bar, run(MenuCommand::Emulation)}, {37, MenuState::TogglesBox, none()},
      {46, MenuState::TogglesBox, none()},  {47, MenuState::Closed, none()},
      {80, MenuState::Closed, none()},
  };
  for (const Click& c : clicks) {
    PullDownMenu menu;
    EXPECT_TRUE(menu.clickWaitsForRelease());
    // click takes cells from 0, so screen column 5 is passed as 4; row 0 is the bar.
    EXPECT_EQ(menu.click(c.column - 1, 0), c.action) << c.column;
    EXPECT_EQ(menu.state(), c.state) << c.column;
  }
  PullDownMenu menu;
  // Column 6 would open File on row 0, so it is the row that closes the menu.
  menu.click(6, 1);  // below the bar
  EXPECT_EQ(menu.state(), MenuState::Closed);
}

TEST(PullDownMenuModel, MouseInABoxActsOnThePressedRow) {
  // Cell row 0 is the bar and row 1 the first entry, so row 7 of the File box is entry 6, Exit to
  // DOS. Setup has only six entries, which makes row 7 its border. A Down reported by the Enter
  // box closes the menu, although Down typed on the bar with File selected opens the box.
  struct Press {
    std::vector<Key> open;
    int row;  // cell row from 0
    MenuState state;
    MenuAction action;
  } presses[] = {
      {{ch('F')}, 1, MenuState::Bar, file(FileEntry::Edit)},
      {{ch('F')}, 7, MenuState::Bar, file(FileEntry::ExitToDos)},
      {{ch('F')}, 8, MenuState::Bar, none()},  // the border: the box closes, the bar stays
      {{ch('F')}, 0, MenuState::Bar, none()},
      {{ch('T')}, 12, MenuState::Bar, toggle(MenuToggle::Capture)},
      {{ch('S')}, 7, MenuState::Bar, none()},
      // Opened with Enter, a press beside the box reports the bar's last key (Enter): closed.
      {{kEnter}, 20, MenuState::Closed, none()},
      // ... or the last key the box read.
      {{kEnter, kDown}, 20, MenuState::Closed, none()},
      {{kEnter}, 3, MenuState::Bar, file(FileEntry::Download)},
  };
  for (const Press& p : presses) {
    PullDownMenu menu;
    for (Key key : p.open) menu.key(key);
    EXPECT_FALSE(menu.clickWaitsForRelease());
    // Column 40 is outside the File box, which spans screen columns 5 to 27, yet its entries are
    // still carried out: the row decides.
    EXPECT_EQ(menu.press(40, p.row), p.action) << p.row;
    EXPECT_EQ(menu.state(), p.state) << p.row;
  }
}

}  // namespace
}  // namespace korv
