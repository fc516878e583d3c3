/*
 * Checks the parts of quoting text with the mouse without a session or a real pointer. A press on
 * the top pixel row of cells picks a switch by its column; elsewhere it starts a QuoteSelection,
 * which follows the pointer along one row and inverts the chosen cells in video memory. The
 * selected text then goes through quoteRelease, which decides between sending it, starting the
 * directory editor with it and doing nothing. Keys pressed during the selection are sorted
 * separately by quoteKey.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialscreen/mouse_quote.h"

namespace korv {
namespace {

constexpr int kRow = 5;  // the cell row (from 0) the quotes are taken from

// A screen whose row 5 shows `text` from column 0 in `attr`.
Screen screenWith(const std::string& text, uint8_t attr = 0x1E) {
  Screen screen;
  for (size_t i = 0; i < text.size(); ++i) {
    // A cell is two bytes, the character and then its attribute. With 80 columns, column 5 of this
    // row is cell 405, at bytes 810 and 811.
    size_t cell = (kRow * kScreenColumns + i) * 2;
    screen.video()[cell] = static_cast<uint8_t>(text[i]);
    screen.video()[cell + 1] = attr;
  }
  return screen;
}

int px(int cell) { return cell * 8 + 3; }  // a pixel inside the cell

TEST(MouseQuote, TopRowSwitchesByColumn) {
  struct Case {
    int column;
    TopRowSwitch expected;
  } cases[] = {{0, TopRowSwitch::scripts},   {5, TopRowSwitch::scripts},  {11, TopRowSwitch::scripts},
               {12, TopRowSwitch::chatkill}, {27, TopRowSwitch::chatkill}, {28, TopRowSwitch::help},
               {40, TopRowSwitch::help},     {79, TopRowSwitch::help}};
  for (const Case& c : cases) EXPECT_EQ(topRowSwitch(px(c.column)), c.expected) << c.column;
  // Pixels 0 to 7 make up the top row of cells, so 8 is the first one below it.
  EXPECT_TRUE(pressOnTopRow(7));
  EXPECT_FALSE(pressOnTopRow(8));
}

// The start cell is the left limit and both ends belong to the selection: 5 to 12 gives the eight
// characters of 555-1234. A pointer past the right edge is held at column 79, so starting at 76
// yields four blanks, which are kept.
TEST(MouseQuote, SelectionAlongTheRowOfThePress) {
  const std::string line = "Call 555-1234 now, 5 ABC";
  struct Case {
    const char* name;
    int start;
    std::vector<int> moves;  // pointer cells while the button is held
    std::string text;
    bool reverse;
    std::string sent;
  } cases[] = {
      {"one cell", 19, {19}, "5", false, "5"},
      {"left drag keeps the start cell", 19, {15, 3, 0}, "5", false, "5"},
      {"drag over a number", 5, {6, 9, 12}, "555-1234", false, "555-1234"},
      {"back and forth ends where released", 5, {12, 20, 8}, "555-", false, "555-"},
      {"quote reverse", 21, {23}, "ABC", true, "CBA"},
      {"off the right edge", 76, {200}, "    ", false, "    "},
  };
  for (const Case& c : cases) {
    Screen screen = screenWith(line);
    // Taken before anything is inverted. When a drag shrinks, as from 20 back to 8, the cells
    // given up get their attributes back from here.
    const VideoMemory copy = screen.video();
    QuoteSelection selection(px(c.start), kRow * 8 + 2);
    for (int cell : c.moves) {
      // The first move has to report a change even on the start cell. The constructor is given no
      // screen, so a press without movement would otherwise leave its cell uninverted.
      if (selection.moveTo(px(cell))) selection.highlight(screen.video(), copy);
    }
    EXPECT_EQ(selection.text(screen), c.text) << c.name;
    // Exactly the selected cells are inverted, the rest of the row is as the copy has it.
    for (int column = 0; column < kScreenColumns; ++column) {
      bool selected = column >= selection.firstColumn() && column <= selection.lastColumn();
      uint8_t copied = copy[(kRow * kScreenColumns + static_cast<size_t>(column)) * 2 + 1];
      // Screen positions count from 1 here, while the selection and the copy count from 0.
      EXPECT_EQ(screen.attrAt(column + 1, kRow + 1), selected ? invertedAttribute(copied) : copied)
          << c.name << " column " << column;
    }
    // No typed answer means that no directory entry was asked for, so the text is sent.
    QuoteRelease release = quoteRelease(selection.text(screen), c.reverse, std::nullopt);
    EXPECT_EQ(release, (QuoteRelease{QuoteRelease::Kind::send, c.sent, {}})) << c.name;
  }
}

// Every bit is flipped and the blink bit then cleared: 0x1E becomes 0xE1 and ends as 0x61.
TEST(MouseQuote, InvertedCellsNeverBlink) {
  EXPECT_EQ(invertedAttribute(0x1E), 0x61);
  EXPECT_EQ(invertedAttribute(0x9F), 0x60);
  EXPECT_EQ(invertedAttribute(0x07), 0x78);
}

// Alt-1 to Alt-0 have consecutive scan codes, so the distance from Alt-1 plus one is the macro
// number. Ordinary characters other than D are ignored, whereas the extended keys tested outside
// that range end the selection. The number is 0 for the other kinds.
TEST(MouseQuote, KeysWhileSelecting) {
  struct Case {
    Key key;
    QuoteKey expected;
  } cases[] = {
      {Key{'D', 0}, {QuoteKey::Kind::askDirectoryEntry, 0}},
      {Key{'d', 0}, {QuoteKey::Kind::askDirectoryEntry, 0}},
      {Key{'x', 0}, {QuoteKey::Kind::ignore, 0}},
      {Key{0, scan::kAlt1}, {QuoteKey::Kind::storeMacro, 1}},
      {Key{0, scan::kAlt1 + 2}, {QuoteKey::Kind::storeMacro, 3}},
      {Key{0, scan::kAlt1 + 9}, {QuoteKey::Kind::storeMacro, 10}},  // Alt-0
      {Key{0, scan::kAltMinus}, {QuoteKey::Kind::saveAndEnd, 0}},
      {Key{0, scan::kF1}, {QuoteKey::Kind::saveAndEnd, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(quoteKey(c.key), c.expected) << int(c.key.ch) << "/" << int(c.key.scan);
}

TEST(MouseQuote, DirectoryEntryThroughTheEditor) {
  struct Case {
    std::optional<std::string> typed;
    QuoteRelease::Kind kind;
    std::string commandLine;
  } cases[] = {
      {"12", QuoteRelease::Kind::ringbook, "12 555-1234"},
      {"abc", QuoteRelease::Kind::ringbook, "abc 555-1234"},  // the editor answers that one
      // The screen's text must not become the editor's first argument.
      {"", QuoteRelease::Kind::nothing, ""},
      {"   ", QuoteRelease::Kind::nothing, ""},
      {"\"", QuoteRelease::Kind::nothing, ""},
  };
  for (const Case& c : cases) {
    QuoteRelease release = quoteRelease("555-1234", false, c.typed);
    // Dereferencing is fine because each row of this table has an answer, even if it is empty.
    EXPECT_EQ(release.kind, c.kind) << *c.typed;
    EXPECT_EQ(release.program.commandLine, c.commandLine) << *c.typed;
    if (release.kind == QuoteRelease::Kind::ringbook) {
      EXPECT_EQ(release.program.program, "RINGBOOK.EXE");
    }
  }
  // Reversal comes first, so the editor gets what would have been sent.
  EXPECT_EQ(quoteRelease("4321-555", true, std::string("12")).program.commandLine, "12 555-1234");
}

}  // namespace
}  // namespace korv
