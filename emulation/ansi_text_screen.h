/*
 * Turns window-relative calls into operations on a Screen that it borrows and that must outlive
 * it. Cursor, attribute and text calls are forwarded, while the cell calls check the position and
 * shift it by the window's corner. Nothing is cached, so a changed window counts from the next
 * call.
 */
#pragma once
// The escape interpreter's and the Avatar commands' screen on the machine's text layer.

#include "emulation/ansi_screen.h"
#include "platform/screen.h"

namespace korv {

class AnsiTextScreen final : public AnsiScreen {
 public:
  explicit AnsiTextScreen(Screen& screen) : screen_(screen) {}

  int cursorColumn() const override { return screen_.whereX(); }
  int cursorRow() const override { return screen_.whereY(); }
  void moveCursor(int column, int row) override { screen_.gotoXY(column, row); }
  // Both edges belong to the window, hence the + 1: left 11 and right 70 give 60 columns.
  int windowColumns() const override { return screen_.window().right - screen_.window().left + 1; }
  int windowRows() const override { return screen_.window().bottom - screen_.window().top + 1; }
  uint8_t attribute() const override { return screen_.textAttr(); }
  void setAttribute(uint8_t attribute) override { screen_.setTextAttr(attribute); }
  void clearWindow() override { screen_.clearWindow(); }
  void clearToEndOfLine() override { screen_.clearToEndOfRow(); }
  void showText(std::string_view text) override { screen_.write(text); }
  uint8_t characterAt(int column, int row) const override {
    if (!inWindow(column, row)) return 0;
    return screen_.charAt(column + screen_.window().left - 1, row + screen_.window().top - 1);
  }
  void putCharacter(int column, int row, uint8_t c) override {
    if (!inWindow(column, row)) return;
    // One of the two subtracted ones joins the window's origin to the position, the other makes it
    // count from 0. With left 11 and top 3, column 5 of row 2 is cell 3 * kScreenColumns + 14,
    // doubled for character and attribute bytes.
    const size_t cell = static_cast<size_t>(((row + screen_.window().top - 2) * kScreenColumns +
                                             column + screen_.window().left - 2) * 2);
    screen_.video()[cell] = c;
    screen_.video()[cell + 1] = screen_.textAttr();
    screen_.touch();
  }
  void showGlyph(uint8_t c) override { screen_.writeGlyph(c); }
  void setIceColours(bool on) override { screen_.setIceColours(on); }

 private:
  bool inWindow(int column, int row) const {
    return column >= 1 && row >= 1 && column <= windowColumns() && row <= windowRows();
  }
  Screen& screen_;
};

}  // namespace korv
