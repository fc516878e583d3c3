#pragma once
// What the escape interpreter and the Avatar commands do to the screen, as a handful of semantic
// calls.
//
// The interpreters decide every move themselves (defaults, clamps, the reply) and reach the screen
// only through this interface, so their tests can run on a recording fake and the same
// interpreters can drive any text layer. Positions are counted from 1 and relative to the current
// text window. The interpreters call it only while a sequence is being carried out, never for
// plain text.

#include <cstdint>
#include <string_view>

namespace korv {

class AnsiScreen {
 public:
  virtual ~AnsiScreen() = default;

  // The cursor, relative to the current window, from 1.
  virtual int cursorColumn() const = 0;
  virtual int cursorRow() const = 0;
  // Moves the cursor; a position outside the window is ignored and the cursor stays.
  virtual void moveCursor(int column, int row) = 0;
  // The window's size: its last column and row in window-relative positions.
  virtual int windowColumns() const = 0;
  virtual int windowRows() const = 0;

  // The current text attribute (foreground bits 0-3, background 4-6, blink 7).
  virtual uint8_t attribute() const = 0;
  virtual void setAttribute(uint8_t attribute) = 0;

  // Fills the window with blanks in the current attribute and puts the cursor at (1, 1).
  virtual void clearWindow() = 0;
  // Blanks from the cursor to the end of its row in the current attribute; the cursor stays.
  virtual void clearToEndOfLine() = 0;

  // Writes text through the text layer as received text is written (control characters act):
  // used for a music string that grew too long to be one.
  virtual void showText(std::string_view text) = 0;

  // The Avatar commands' cell operations: they fill areas and move parts of a row, which must not
  // wrap or scroll the way writing text does.
  // The character in a cell of the window; 0 for a cell outside it.
  virtual uint8_t characterAt(int column, int row) const = 0;
  // Puts `c` as a glyph in the current attribute into a cell; the cursor stays, nothing wraps or
  // scrolls. Ignored outside the window.
  virtual void putCharacter(int column, int row, uint8_t c) = 0;
  // Writes `c` as a glyph at the cursor (no control-character meaning), moving on as text does.
  virtual void showGlyph(uint8_t c) = 0;

  // The display mode of attribute bit 7 (ESC "[?33h" on, "l" off): a bright background (iCE
  // colours) instead of blinking. Nothing in the cells changes. A screen without the mode (a
  // recording fake) takes the call and does nothing.
  virtual void setIceColours(bool /*on*/) {}
};

}  // namespace korv
