#pragma once
// The escape interpreter's screen on the machine's text layer.

#include "emulation/ansi_screen.h"
#include "platform/screen.h"

namespace korv {

class AnsiTextScreen final : public AnsiScreen {
 public:
  explicit AnsiTextScreen(Screen& screen) : screen_(screen) {}

  int cursorColumn() const override { return screen_.whereX(); }
  int cursorRow() const override { return screen_.whereY(); }
  void moveCursor(int column, int row) override { screen_.gotoXY(column, row); }
  int windowColumns() const override { return screen_.window().right - screen_.window().left + 1; }
  int windowRows() const override { return screen_.window().bottom - screen_.window().top + 1; }
  uint8_t attribute() const override { return screen_.textAttr(); }
  void setAttribute(uint8_t attribute) override { screen_.setTextAttr(attribute); }
  void clearWindow() override { screen_.clearWindow(); }
  void clearToEndOfLine() override { screen_.clearToEndOfRow(); }
  void showText(std::string_view text) override { screen_.write(text); }

 private:
  Screen& screen_;
};

}  // namespace korv
