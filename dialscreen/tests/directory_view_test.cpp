#include <gtest/gtest.h>

#include <string>

#include "dialing/directory_format.h"
#include "dialscreen/directory_view.h"
#include "platform/screen.h"

namespace korv {
namespace {

// Trailing blanks left out, so table rows stay short.
std::string row(const Screen& screen, int r) {
  std::string text = screen.rowText(r);
  return text.erase(text.find_last_not_of(' ') + 1);
}

std::string directoryOf(const std::vector<DialEntry>& entries) {
  Directory d;
  for (size_t i = 0; i < entries.size(); ++i) d[i] = entries[i];
  return formatDirectory(d);
}

Screen drawn(const std::string& file, DirectoryView view) {
  Screen screen;
  MemorySource source(file);
  drawDirectory(screen, view, readVisibleEntries(source, view.current));
  return screen;
}

// A row built from texts at their columns, for tables that read like the layout.
std::string layout(std::initializer_list<std::pair<int, std::string>> fields) {
  std::string out;
  for (const auto& [column, text] : fields) {
    out.resize(static_cast<size_t>(column - 1), ' ');
    out += text;
  }
  return out;
}

TEST(DirectoryView, RowLayoutInBothViewsLeavesOutZeroFields) {
  struct Case {
    DialEntry entry;
    bool more;
    std::string expected;
  } cases[] = {
      {{"Demo Board", "555-1234", "DEMO.SCR", "2", "9600"}, false,
       layout({{1, "1"}, {4, "> Demo Board"}, {45, "555-1234"}, {60, "DEMO.SCR"}})},
      {{"Demo Board", "555-1234", "DEMO.SCR", "2", "9600"}, true,
       layout({{1, "1"}, {4, "> Demo Board"}, {45, "COM 2"}, {60, "9600 Baud"}})},
      {{"Zeros", "0", "0", "0", "0"}, false, layout({{1, "1"}, {4, "> Zeros"}})},
      {{"Zeros", "0", "0", "0", "0"}, true, layout({{1, "1"}, {4, "> Zeros"}, {45, "COM "}, {60, " Baud"}})},
      {{"Empty", "", "", "", ""}, true, layout({{1, "1"}, {4, "> Empty"}, {45, "COM "}, {60, " Baud"}})},
      // Only an exact "0" is left out.
      {{"", "00", " 0", "0 ", "0"}, false, layout({{1, "1"}, {4, "> "}, {45, "00"}, {60, " 0"}})},
      {{"", "", "", "0 ", "00"}, true, layout({{1, "1"}, {4, "> "}, {45, "COM 0 "}, {60, "00 Baud"}})},
  };
  for (const Case& c : cases) {
    Screen screen = drawn(directoryOf({c.entry}), DirectoryView{1, c.more, 3, 14});
    // The bar's row also carries the arrow and the entry number from column 73.
    std::string shown = screen.rowText(11, 1, 72);
    EXPECT_EQ(shown.erase(shown.find_last_not_of(' ') + 1), c.expected.substr(0, c.expected.find_last_not_of(' ') + 1));
  }
}

TEST(DirectoryView, ScreenAroundTheCurrentEntry) {
  std::vector<DialEntry> entries;
  for (int n = 1; n <= 300; ++n) entries.push_back({"Board " + std::to_string(n), "555-" + std::to_string(n), "", "", ""});
  std::string file = directoryOf(entries);

  Screen first = drawn(file, DirectoryView{1, false, 3, 14});
  EXPECT_EQ(row(first, 2), std::string(24, ' ') + "Korvalin Plus Dialing Directory");
  EXPECT_EQ(row(first, 3), std::string(80, static_cast<char>(205)));
  for (int r = 4; r <= 10; ++r) EXPECT_EQ(row(first, r), "") << r;
  EXPECT_EQ(row(first, 11), layout({{1, "1"}, {4, "> Board 1"}, {45, "555-1"}, {73, "<--1"}}));
  EXPECT_EQ(row(first, 18), layout({{1, "8"}, {4, "> Board 8"}, {45, "555-8"}}));
  EXPECT_EQ(row(first, 19), std::string(80, static_cast<char>(205)));
  EXPECT_EQ(row(first, 20), "Esc = exit. Page Up or Page Down. Arrow Keys and mouse.");
  EXPECT_EQ(row(first, 21), "Enter = dial. Space = more.   S = Search. ALT E = edit.");

  // Skipping the lines before entry current - 7 lands on the right entries, near both ends.
  Screen middle = drawn(file, DirectoryView{150, false, 3, 14});
  EXPECT_EQ(row(middle, 4).substr(0, 14), "143> Board 143");
  EXPECT_EQ(row(middle, 11).substr(0, 14), "150> Board 150");
  Screen last = drawn(file, DirectoryView{300, false, 3, 14});
  EXPECT_EQ(row(last, 4).substr(0, 14), "293> Board 293");
  EXPECT_EQ(row(last, 11).substr(0, 14), "300> Board 300");
  for (int r = 12; r <= 18; ++r) EXPECT_EQ(row(last, r), "") << r;
}

TEST(DirectoryView, ColoursAndTheBar) {
  Screen screen = drawn(directoryOf({{"A", "1", "", "", ""}}), DirectoryView{1, false, 3, 14});
  EXPECT_EQ(screen.attrAt(1, 1), 0x13);    // option colour on blue
  EXPECT_EQ(screen.attrAt(1, 12), 0x13);
  // Row 11: every attribute raised by 60h, blue background to light grey.
  EXPECT_EQ(screen.attrAt(1, 11), 0x13 + 0x60);   // the entry number
  EXPECT_EQ(screen.attrAt(6, 11), 0x1E + 0x60);   // the name, value colour
  EXPECT_EQ(screen.attrAt(30, 11), 0x13 + 0x60);  // an empty cell
  EXPECT_EQ(screen.attrAt(73, 11), 0x9F + 0x60);  // the arrow, blinking bright white
  EXPECT_EQ(screen.attrAt(76, 11), 0x1F + 0x60);  // the current number, bright white
  EXPECT_EQ(screen.textAttr(), 0x13);
  EXPECT_EQ(screen.cursorColumn(), 77);
  EXPECT_EQ(screen.cursorRow(), 11);
}

TEST(DirectoryView, LongFieldsStayOnTheirRow) {
  DialEntry e{std::string(70, 'N'), std::string(200, '5'), "", "", ""};
  Screen screen = drawn(directoryOf({e}), DirectoryView{1, false, 3, 14});
  // The name shows from column 6 until the number starts at 45; the number runs to the edge.
  EXPECT_EQ(screen.rowText(11, 6, 44), std::string(39, 'N'));
  EXPECT_EQ(screen.rowText(11, 45, 72), std::string(28, '5'));
  EXPECT_EQ(row(screen, 12), "2  >");
}

TEST(DirectoryView, ShortFileReadsAsEmptyEntries) {
  // Entry 1 whole, and entry 2's name and number only.
  MemorySource source("One\r\n111\r\n\r\n\r\n\r\nTwo\r\n222\r\n");
  VisibleEntries entries = readVisibleEntries(source, 1);
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(entries[static_cast<size_t>(i)]) << i;
  ASSERT_TRUE(entries[7] && entries[8] && entries[9] && entries[14]);
  EXPECT_EQ(*entries[7], (DialEntry{"One", "111", "", "", ""}));
  EXPECT_EQ(*entries[8], (DialEntry{"Two", "222", "", "", ""}));
  EXPECT_EQ(*entries[14], DialEntry{});
}

}  // namespace
}  // namespace korv
