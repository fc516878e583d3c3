#include "emulation/avatar_interpreter.h"

#include <algorithm>

namespace korv {

namespace {

// The command bytes (the control character that names each).
constexpr uint8_t kSetAttribute = 1;   // Ctrl-A
constexpr uint8_t kBlink = 2;          // Ctrl-B
constexpr uint8_t kUp = 3;             // Ctrl-C
constexpr uint8_t kDown = 4;           // Ctrl-D
constexpr uint8_t kLeft = 5;           // Ctrl-E
constexpr uint8_t kRight = 6;          // Ctrl-F
constexpr uint8_t kClearToEnd = 7;     // Ctrl-G
constexpr uint8_t kGoTo = 8;           // Ctrl-H
constexpr uint8_t kInsertOn = 9;       // Ctrl-I
constexpr uint8_t kFillBlank = 12;     // Ctrl-L
constexpr uint8_t kFill = 13;          // Ctrl-M
constexpr uint8_t kDelete = 14;        // Ctrl-N
constexpr uint8_t kPattern = 25;       // Ctrl-Y

constexpr uint8_t kBlinkBit = 0x80;

// The characters that act instead of showing when written as text.
bool actsAsControl(uint8_t c) { return c == 7 || c == 8 || c == 10 || c == 13; }

}  // namespace

void AvatarInterpreter::start(State state) { await(state); }

void AvatarInterpreter::tick() {
  if (state_ == State::idle) return;
  if (++waitedTicks_ >= kParameterWaitTicks) giveUp();
}

void AvatarInterpreter::feed(uint8_t c) {
  if (c == 0) return;
  switch (state_) {
    case State::idle: return;
    case State::command: return onCommand(c);
    case State::attribute:
      screen_.setAttribute(c);
      return done();
    case State::row:
      row_ = c;
      return await(State::column);
    case State::column:
      done();
      return goToRowThenColumn(c);
    case State::fillAttribute:
      attribute_ = c;
      return await(fillWithCharacter_ ? State::fillCharacter : State::fillLines);
    case State::fillCharacter:
      fillCharacter_ = c;
      return await(State::fillLines);
    case State::fillLines:
      lines_ = c;
      return await(State::fillColumns);
    case State::fillColumns:
      done();
      return fillArea(c);
    case State::patternLength:
      patternLength_ = c;
      patternRead_ = 0;
      return await(State::pattern);
    case State::pattern:
      pattern_[static_cast<size_t>(patternRead_++)] = c;
      return await(patternRead_ == patternLength_ ? State::patternCount : State::pattern);
    case State::patternCount:
      done();
      return writePattern(c);
    case State::repeatCharacter:
      pattern_[0] = c;
      patternLength_ = 1;
      return await(State::repeatCount);
    case State::repeatCount:
      done();
      return writePattern(c);
  }
}

void AvatarInterpreter::onCommand(uint8_t c) {
  done();
  switch (c) {
    case kSetAttribute: return await(State::attribute);
    case kBlink: return blinkOn();
    case kUp: return moveBy(0, -1);
    case kDown: return moveBy(0, 1);
    case kLeft: return moveBy(-1, 0);
    case kRight: return moveBy(1, 0);
    case kClearToEnd: return screen_.clearToEndOfLine();
    case kGoTo: return await(State::row);
    case kInsertOn: insertMode_ = true; return;
    case kFillBlank:
    case kFill:
      fillWithCharacter_ = c == kFill;
      fillCharacter_ = ' ';
      return await(State::fillAttribute);
    case kDelete:
      insertMode_ = false;
      return deleteCharacter();
    case kPattern: return await(State::patternLength);
    default: return showUnknown(c);
  }
}

void AvatarInterpreter::blinkOn() {
  const uint8_t attribute = screen_.attribute();
  if (attribute < kBlinkBit) screen_.setAttribute(static_cast<uint8_t>(attribute + kBlinkBit));
}

// The screen ignores a move out of the window, which is what stops each of these at its edge:
// the row above row 1, the column left of column 1, a row or column past the window's last.
void AvatarInterpreter::moveBy(int columns, int rows) {
  screen_.moveCursor(screen_.cursorColumn() + columns, screen_.cursorRow() + rows);
}

// Two moves, each ignored on its own when it leaves the window: a row that fits is taken even when
// the column does not.
void AvatarInterpreter::goToRowThenColumn(int column) {
  screen_.moveCursor(screen_.cursorColumn(), row_);
  screen_.moveCursor(column, screen_.cursorRow());
}

// The area starts one column right of the cursor and is the columns value plus one wide, the lines
// value plus one high. Cells outside the window are left out (writing them through the text layer
// would put their characters wherever the cursor happened to be, wrapping and scrolling the
// window); the cursor ends just after the area's last cell, its bottom-left one, as when it was
// written last.
void AvatarInterpreter::fillArea(int columns) {
  insertMode_ = false;
  screen_.setAttribute(attribute_);
  const int left = screen_.cursorColumn() + 1;
  const int top = screen_.cursorRow();
  const int right = std::min(left + columns, screen_.windowColumns());
  const int bottom = std::min(top + lines_, screen_.windowRows());
  if (left > right) return;
  for (int column = right; column >= left; --column)
    for (int row = top; row <= bottom; ++row) screen_.putCharacter(column, row, fillCharacter_);
  screen_.moveCursor(std::min(left + 1, screen_.windowColumns()), bottom);
}

// The rest of the row from the cursor moves one column left over the character left of the cursor
// (in column 1 there is none: the row stays); the last column keeps what it had, and the cursor
// ends in the last column. The moved characters take the current attribute, as text written there.
void AvatarInterpreter::deleteCharacter() {
  const int row = screen_.cursorRow();
  const int from = screen_.cursorColumn();
  const int to = std::max(from - 1, 1);
  const int last = screen_.windowColumns();
  for (int column = from; column <= last; ++column)
    screen_.putCharacter(to + column - from, row, screen_.characterAt(column, row));
  screen_.moveCursor(last, row);
}

// Written as received text is (control characters act), but no more than the window holds: a
// longer repeat would only scroll its own start off again.
void AvatarInterpreter::writePattern(int count) {
  const int limit = screen_.windowColumns() * screen_.windowRows();
  const int total = std::min(count * patternLength_, limit);
  for (int written = 0; written < total; ++written) {
    const uint8_t c = pattern_[static_cast<size_t>(written % patternLength_)];
    screen_.showText(std::string_view(reinterpret_cast<const char*>(&c), 1));
  }
}

void AvatarInterpreter::showUnknown(uint8_t command) {
  screen_.showGlyph(kCtrlV);
  screen_.showGlyph(command);
}

bool AvatarInterpreter::avatarInsert(uint8_t c) {
  if (!insertMode_) return false;
  if (actsAsControl(c)) {
    screen_.showText(std::string_view(reinterpret_cast<const char*>(&c), 1));
    return true;
  }
  const int row = screen_.cursorRow();
  const int at = screen_.cursorColumn();
  const int last = screen_.windowColumns();
  // Right to left, so each character is read before the one on its left lands on it.
  for (int column = last - 1; column >= at; --column)
    screen_.putCharacter(column + 1, row, screen_.characterAt(column, row));
  // Then c as ordinary text: in the last column it wraps (and scrolls) as any character would.
  screen_.showGlyph(c);
  return true;
}

}  // namespace korv
