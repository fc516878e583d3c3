// The menu as it lands in screen memory: the bar row's bytes and attributes, each item's
// highlight, and the boxes with their letters, selection and border.
#include <gtest/gtest.h>

#include <string>

#include "menus/pull_down_draw.h"

namespace korv {
namespace {

// Draws the bar and the boxes into a zeroed 80-column text page and reads the cells back. charAt,
// attrAt and rowText take columns and rows from 1 and turn them into offsets of two bytes a cell,
// the character first and then its attribute. None of them checks its range, so column 81 would
// read the first cell of the next row. Because the page starts as zeros, a cell that still reads 0
// counts as untouched, which is how the box test finds the edges of what was painted.
uint8_t charAt(const VideoMemory& v, int column, int row) { return v[static_cast<size_t>(((row - 1) * 80 + column - 1) * 2)]; }
// Column 12 of row 2 is cell 80 + 11 = 91, so its attribute is byte 183.
uint8_t attrAt(const VideoMemory& v, int column, int row) { return v[static_cast<size_t>(((row - 1) * 80 + column - 1) * 2 + 1)]; }
std::string rowText(const VideoMemory& v, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) text += static_cast<char>(charAt(v, column, row));
  return text;
}

TEST(PullDownMenuDrawing, TheBarRow) {
  VideoMemory video{};
  drawMenuBar(video, BarItem::Dial);
  EXPECT_EQ(rowText(video, 1, 1, 80),
            "  \xF0  File\x19  Dial  Setup\x19  Emulation  Toggles\x19 Korvalin Plus Menu " + std::string(15, ' '));
  // Attribute of every column: the letters, the selected item (Dial, columns 12 to 17, its letter
  // included), the title and the rest.
  for (int column = 1; column <= 80; ++column) {
    // The selection is tested first because it covers the letter too: Dial's letter, at column 13,
    // has the highlight's 0x07, so 13 is not among the letter columns.
    uint8_t expected = column >= 12 && column <= 17                                                     ? 0x07
                       : column == 3 || column == 6 || column == 19 || column == 27 || column == 38 ? 0x7A
                       : column >= 47 && column <= 65                                                    ? 0x71
                                                                                                         : 0x70;
    EXPECT_EQ(attrAt(video, column, 1), expected) << column;
  }
}

TEST(PullDownMenuDrawing, EachItemsHighlight) {
  struct Item {
    BarItem item;
    int first, last;
  } items[] = {{BarItem::Help, 2, 4},      {BarItem::File, 5, 11},      {BarItem::Dial, 12, 17},
               {BarItem::Setup, 18, 25},   {BarItem::Emulation, 26, 36}, {BarItem::Toggles, 37, 46}};
  for (const Item& it : items) {
    VideoMemory video{};
    drawMenuBar(video, it.item);
    int highlighted = 0;
    // The count and both ends together pin the range: File must have exactly 7 cells, with columns
    // 5 and 11 among them.
    for (int column = 1; column <= 80; ++column) highlighted += attrAt(video, column, 1) == 0x07;
    EXPECT_EQ(highlighted, it.last - it.first + 1) << it.first;
    EXPECT_EQ(attrAt(video, it.first, 1), 0x07) << it.first;
    EXPECT_EQ(attrAt(video, it.last, 1), 0x07) << it.last;
  }
}

TEST(PullDownMenuDrawing, TheBoxes) {
  struct Box {
    MenuState box;
    int entry;
    int left, right;        // border columns
    int rows;               // entries
    int highlightFirst, highlightLast;
    // The bar cells lit while the box is open. They stop short of drawMenuBar's highlight: File
    // has 5 to 10 here and 5 to 11 there.
    int barFirst, barLast;
    std::string firstRow, lastRow;
    // The last File entry goes by the x of Exit, its second letter, hence column 8 instead of 7 on
    // row 8. An oddRow of 0 matches no row.
    int letterColumn, oddRow, oddColumn;  // the letters' column, and the one row that has another
  } boxes[] = {
      {MenuState::FileBox, 2, 5, 27, 7, 6, 26, 5, 10, "\xB3 Edit          ALT-E \xB3", "\xB3 Exit to DOS   ALT-X \xB3", 7, 8, 8},
      {MenuState::SetupBox, 0, 17, 38, 6, 18, 37, 18, 23, "\xB3 Macros             \xB3", "\xB3 Translate Table    \xB3", 19, 0, 0},
      {MenuState::TogglesBox, 11, 35, 57, 12, 36, 57, 37, 43, "\xB3 ChatMode      ALT-O \xB3", "\xB3 Capture      ALT F10\xB3", 37, 2, 38},
  };
  for (const Box& b : boxes) {
    VideoMemory video{};
    drawMenuBox(video, b.box, b.entry);
    // Entries start on row 2, right under the bar, so 7 entries fill rows 2 to 8 and the border is
    // row 9.
    const int border = b.rows + 2;
    EXPECT_EQ(rowText(video, 2, b.left, b.right), b.firstRow);
    EXPECT_EQ(rowText(video, border - 1, b.left, b.right), b.lastRow);
    EXPECT_EQ(rowText(video, border, b.left, b.right), "\xC0" + std::string(static_cast<size_t>(b.right - b.left - 1), '\xC4') + "\xD9");
    EXPECT_EQ(charAt(video, b.left - 1, 2), 0) << "nothing left of the box";
    EXPECT_EQ(charAt(video, b.right + 1, 2), 0) << "nothing right of the box";
    EXPECT_EQ(charAt(video, b.left, border + 1), 0) << "nothing below the border";
    for (int row = 2; row < border; ++row) {
      const bool selected = row == b.entry + 2;
      const int letter = row == b.oddRow ? b.oddColumn : b.letterColumn;
      for (int column = b.left; column <= b.right; ++column) {
        // The selection wins over the letter. In the Toggles box it reaches column 57 and so
        // covers the right border, while the other two boxes keep both borders at 0x70.
        uint8_t expected = selected && column >= b.highlightFirst && column <= b.highlightLast ? 0x07
                           : column == letter                                                 ? 0x7A
                                                                                               : 0x70;
        EXPECT_EQ(attrAt(video, column, row), expected) << row << "," << column;
      }
    }
    EXPECT_EQ(attrAt(video, b.barFirst - 1, 1), 0) << "bar highlight";
    for (int column = b.barFirst; column <= b.barLast; ++column) EXPECT_EQ(attrAt(video, column, 1), 0x07) << column;
    EXPECT_EQ(attrAt(video, b.barLast + 1, 1), 0) << "bar highlight";
  }
}

}  // namespace
}  // namespace korv
