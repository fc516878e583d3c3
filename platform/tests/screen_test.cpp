#include <gtest/gtest.h>

#include "platform/screen.h"

namespace korv {
namespace {

TEST(Screen, ControlCharactersAndGlyphs) {
  Screen s;
  int bells = 0;
  s.onBell = [&] { ++bells; };
  s.write("AB\x08X\rY\x07\x01\x1b");
  EXPECT_EQ(s.rowText(1, 1, 4), std::string("Y\x01\x1b ", 4));  // the X was overwritten after the CR
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(s.whereX(), 4);
  s.write("\x08\x08\x08\x08\x08\x08");  // never past column 1
  EXPECT_EQ(s.whereX(), 1);
  s.write('\n');
  EXPECT_EQ(s.whereY(), 2);
  EXPECT_EQ(s.whereX(), 1);  // a line feed keeps the column
}

TEST(Screen, WrapsAtColumn80AndScrollsTheWindow) {
  Screen s;
  s.setWindow(1, 2, 80, 25);
  s.setTextAttr(0x1E);
  for (int i = 0; i < 80; ++i) s.write('a');
  EXPECT_EQ(s.whereX(), 1);
  EXPECT_EQ(s.whereY(), 2);
  s.write('b');
  s.gotoXY(80, 24);
  s.write('z');  // the last cell: wraps and scrolls
  EXPECT_EQ(s.whereY(), 24);
  EXPECT_EQ(s.charAt(80, 24), 'z');
  EXPECT_EQ(s.charAt(1, 2), 'b');   // row 3 of the screen moved up to row 2, the a's left
  EXPECT_EQ(s.charAt(1, 1), ' ');   // row 1 is outside the window and untouched
  EXPECT_EQ(s.attrAt(1, 25), 0x1E);  // the new row is blank in the current attribute
}

TEST(Screen, MovesOutsideTheWindowAreIgnored) {
  Screen s;
  s.setWindow(10, 5, 20, 10);
  s.gotoXY(3, 4);
  struct Case { int x, y; } cases[] = {{0, 1}, {1, 0}, {12, 1}, {1, 7}, {-1, -1}};
  for (auto c : cases) {
    s.gotoXY(c.x, c.y);
    EXPECT_EQ(s.whereX(), 3) << c.x << "," << c.y;
    EXPECT_EQ(s.whereY(), 4) << c.x << "," << c.y;
  }
  EXPECT_EQ(s.cursorColumn(), 12);
  EXPECT_EQ(s.cursorRow(), 8);
  s.setWindow(30, 1, 20, 5);  // invalid: ignored
  EXPECT_EQ(s.window().left, 10);
}

TEST(Screen, ClearsInsertsAndDeletesInsideTheWindow) {
  Screen s;
  for (int row = 1; row <= 25; ++row) {
    s.gotoXY(1, row);
    s.write(static_cast<uint8_t>('A' + row - 1));
  }
  s.setWindow(1, 3, 80, 6);
  s.gotoXY(1, 2);  // screen row 4
  s.insertLine();
  EXPECT_EQ(s.charAt(1, 4), ' ');
  EXPECT_EQ(s.charAt(1, 5), 'D');
  EXPECT_EQ(s.charAt(1, 6), 'E');
  EXPECT_EQ(s.charAt(1, 7), 'G');  // below the window: untouched
  s.deleteLine();
  EXPECT_EQ(s.charAt(1, 4), 'D');
  s.gotoXY(1, 1);
  s.clearToEndOfRow();
  EXPECT_EQ(s.charAt(1, 3), ' ');
  s.clearWindow();
  EXPECT_EQ(s.charAt(1, 6), ' ');
  EXPECT_EQ(s.charAt(1, 2), 'B');
}

TEST(Screen, ColoursAndRowsLeavingTheTop) {
  Screen s;
  s.textColor(14);
  s.textBackground(9);  // only the low three bits
  EXPECT_EQ(s.textAttr(), 0x1E);
  s.textColor(14 + 16);  // blink
  EXPECT_EQ(s.textAttr(), 0x9E);
  std::string left;
  s.onRowScrolledOff = [&](const uint8_t* cells) { left.push_back(static_cast<char>(cells[0])); };
  s.write("top");
  s.gotoXY(1, 25);
  s.write('\n');
  EXPECT_EQ(left, "t");
  // Below a status line the rows leave the window's top; a box inside the screen keeps its rows.
  s.gotoXY(1, 2);
  s.write('w');
  s.setWindow(1, 2, 80, 25);
  s.gotoXY(1, 24);
  s.write('\n');
  EXPECT_EQ(left, "tw");
  s.setWindow(1, 2, 80, 10);
  s.gotoXY(1, 9);
  s.write('\n');
  s.setWindow(10, 2, 80, 25);
  s.gotoXY(1, 24);
  s.write('\n');
  EXPECT_EQ(left, "tw");
}

}  // namespace
}  // namespace korv
