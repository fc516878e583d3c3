#include "emulation/ansi_interpreter.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace korv {

namespace {

constexpr uint8_t kBright = 0x08;
constexpr uint8_t kBlink = 0x80;
constexpr uint8_t kNormal = 0x07;  // light grey on black

// ANSI colour numbers (red, green, blue as bits 0, 1, 2) to PC colours (blue, green, red).
constexpr std::array<uint8_t, 8> kPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// What each "m" value does to the attribute, as the bits kept and the bits then set, so that the
// loop over the parameters does not branch per value. Values without a meaning change nothing;
// 7 (reverse) is the one that moves bits and is done apart.
struct Rendition {
  uint8_t keep = 0xFF, set = 0;
};
constexpr int kReverse = 7;
constexpr std::array<Rendition, 256> kRendition = [] {
  std::array<Rendition, 256> table{};
  table[0] = {0, kNormal};
  table[1] = {0xFF, kBright};
  table[5] = table[6] = {0xFF, kBlink};
  table[8] = {0, 0};  // concealed: black on black
  for (int i = 0; i < 8; ++i) {
    table[30 + i] = {0xF8, kPcColour[i]};                               // bright, background kept
    table[40 + i] = {0x8F, static_cast<uint8_t>(kPcColour[i] << 4)};  // blink, foreground kept
  }
  return table;
}();

bool isDigit(uint8_t c) { return static_cast<unsigned>(c - '0') < 10; }

// The bytes of a sequence by their ECMA-48 roles. Digits, ";" and the quotes are read before this
// is asked; the other parameter bytes (":", "<", "=", ">", "?") mark sequences this interpreter
// does not carry out, as do intermediates (20h-2Fh). Control characters and bytes from 7Fh up
// belong to no sequence: they are shown and the sequence goes on after them.
enum class SequenceByte : uint8_t { parameterOrIntermediate, final, other };

SequenceByte sequenceByte(uint8_t c) {
  if (c >= 0x20 && c <= 0x3F) return SequenceByte::parameterOrIntermediate;
  if (c >= 0x40 && c <= 0x7E) return SequenceByte::final;
  return SequenceByte::other;
}

}  // namespace

AnsiInterpreter::AnsiInterpreter(AnsiScreen& screen, AnsiOutput& output) : screen_(screen), output_(output) {}

inline bool AnsiInterpreter::onText(uint8_t c) {
  if (c != kFormFeed) return false;
  clearScreen();
  return true;
}

void AnsiInterpreter::collectMusic(uint8_t c) {
  if (c == kShiftOut) {
    collectingMusic_ = false;
    output_.playAnsiMusic(std::string_view(music_.data(), musicLength_));
    return;
  }
  music_[musicLength_++] = static_cast<char>(c);
  if (musicLength_ == kMusicLimit) {
    // Too long to be music: it was text after all.
    collectingMusic_ = false;
    musicLength_ = 0;
    screen_.showText(std::string_view(music_.data(), kMusicLimit));
  }
}

inline bool AnsiInterpreter::onEscape(uint8_t c) {
  if (c == '[') {
    parameters_.clear();
    state_ = State::parameters;
    return true;
  }
  // The ESC is swallowed; the character after it is shown.
  state_ = State::text;
  return false;
}

inline bool AnsiInterpreter::onParameters(uint8_t c) {
  if (isDigit(c)) {
    parameters_.setCurrent(static_cast<uint8_t>(c - '0'));
    state_ = State::number;
    return true;
  }
  switch (c) {
    case ';':
      parameters_.setCurrent(0);  // an empty parameter is 0
      parameters_.next();
      return true;
    case '?':
      // Right after ESC "[" it opens the private modes; anywhere later the sequence is another
      // terminal's, dropped below.
      if (parameters_.count() != 0) break;
      state_ = State::privateParameters;
      return true;
    case '"':
    case '\'':
      quote_ = c;
      state_ = State::quoted;
      return true;
  }
  switch (sequenceByte(c)) {
    case SequenceByte::parameterOrIntermediate:
      // A private marker (ESC "[?7h"), a sub-parameter or an intermediate: a sequence of another
      // terminal's, taken up to its final and dropped.
      state_ = State::ignoring;
      return true;
    case SequenceByte::final:
      carryOut(c);  // a final the table does not handle ends the sequence all the same
      state_ = State::text;
      return true;
    case SequenceByte::other: break;
  }
  return false;
}

inline bool AnsiInterpreter::onNumber(uint8_t c) {
  if (isDigit(c)) {
    parameters_.appendDigit(static_cast<uint8_t>(c - '0'));
    return true;
  }
  parameters_.next();
  state_ = State::parameters;
  if (c == ';') return true;
  return onParameters(c);
}

inline bool AnsiInterpreter::onQuoted(uint8_t c) {
  if (c == quote_) {
    state_ = State::parameters;
  } else {
    parameters_.setCurrent(c);
    parameters_.next();
  }
  return true;
}

inline bool AnsiInterpreter::onIgnoring(uint8_t c) {
  switch (sequenceByte(c)) {
    case SequenceByte::parameterOrIntermediate: return true;
    case SequenceByte::final: state_ = State::text; return true;
    case SequenceByte::other: break;
  }
  return false;
}

// The private modes' parameters are read as the others are (digits, ";", an empty one is 0) but
// only "h" and "l" act on them; any other final, a quote, an intermediate or a second marker drops
// the sequence as another terminal's. Control characters are shown and the sequence goes on.
bool AnsiInterpreter::onPrivate(uint8_t c) {
  if (isDigit(c)) {
    if (state_ == State::privateNumber) {
      parameters_.appendDigit(static_cast<uint8_t>(c - '0'));
    } else {
      parameters_.setCurrent(static_cast<uint8_t>(c - '0'));
      state_ = State::privateNumber;
    }
    return true;
  }
  if (c == ';') {
    if (state_ == State::privateParameters) parameters_.setCurrent(0);
    parameters_.next();
    state_ = State::privateParameters;
    return true;
  }
  switch (sequenceByte(c)) {
    case SequenceByte::parameterOrIntermediate: state_ = State::ignoring; return true;
    case SequenceByte::final:
      if (state_ == State::privateNumber) parameters_.next();
      setPrivateMode(c);
      state_ = State::text;
      return true;
    case SequenceByte::other: break;
  }
  return false;
}

bool AnsiInterpreter::feedSequence(uint8_t c) {
  // Music takes every character, and the character still goes through the state machine (an ESC
  // inside a music string starts a new sequence as well).
  const bool music = collectingMusic_;
  if (music) [[unlikely]]
    collectMusic(c);

  bool consumed;
  if (c == kEsc) {
    state_ = State::escape;
    consumed = true;
  } else {
    switch (state_) {
      case State::text: consumed = onText(c); break;
      case State::escape: consumed = onEscape(c); break;
      case State::parameters: consumed = onParameters(c); break;
      case State::number: consumed = onNumber(c); break;
      case State::quoted: consumed = onQuoted(c); break;
      case State::ignoring: consumed = onIgnoring(c); break;
      case State::privateParameters:
      case State::privateNumber: consumed = onPrivate(c); break;
      default: consumed = false; break;
    }
  }
  consumed = consumed || music;
  idle_ = state_ == State::text && !collectingMusic_;
  consumed_ = consumed;
  return consumed;
}

void AnsiInterpreter::carryOut(uint8_t finalChar) {
  switch (finalChar) {
    case 'H':
    case 'f': cursorPosition(); break;
    case 'r': cursorPositionSwapped(); break;
    case 'A': cursorUp(); break;
    case 'B': cursorDown(); break;
    case 'C': cursorRight(); break;
    case 'D': cursorLeft(); break;
    case 'J': eraseDisplay(); break;
    case 'K': eraseLine(); break;
    case 'm': selectGraphicRendition(); break;
    case 'n': deviceStatusReport(); break;
    case 's': saveCursor(); break;
    case 'u': restoreCursor(); break;
    case 'M': startMusic(); break;
    default: break;
  }
}

// Each parameter names a mode, as in a terminal's set-mode list; the only one known here is iCE
// colours, and the others in the list are passed over.
void AnsiInterpreter::setPrivateMode(uint8_t finalChar) {
  if (finalChar != 'h' && finalChar != 'l') return;
  for (int i = 0, n = parameters_.kept(); i < n; ++i) {
    if (parameters_.at(i) == kIceColoursMode) screen_.setIceColours(finalChar == 'h');
  }
}

void AnsiInterpreter::cursorPosition() {
  screen_.moveCursor(parameters_.valueOr(1, 1), parameters_.valueOr(0, 1));
}

// Column first, row second: the reverse of "H". No scrolling region is set.
void AnsiInterpreter::cursorPositionSwapped() {
  screen_.moveCursor(parameters_.valueOr(0, 1), parameters_.valueOr(1, 1));
}

void AnsiInterpreter::cursorUp() {
  int n = parameters_.valueOr(0, 1);
  int row = screen_.cursorRow();
  screen_.moveCursor(screen_.cursorColumn(), row - n > 0 ? row - n : 1);
}

// Down and right stop at the window's last row and column. Boards probe the screen's size with
// ESC "[255B" ESC "[255C" ESC "[6n" at logon and format for what the reply says, so the reply must
// be the window's corner (row 24 below the status line), not a move left undone.
void AnsiInterpreter::cursorDown() {
  int n = parameters_.valueOr(0, 1);
  int row = screen_.cursorRow();
  const int bottom = screen_.windowRows();
  screen_.moveCursor(screen_.cursorColumn(), row + n > bottom ? bottom : row + n);
}

void AnsiInterpreter::cursorRight() {
  int n = parameters_.valueOr(0, 1);
  int column = screen_.cursorColumn();
  const int right = screen_.windowColumns();
  screen_.moveCursor(column + n > right ? right : column + n, screen_.cursorRow());
}

void AnsiInterpreter::cursorLeft() {
  int n = parameters_.valueOr(0, 1);
  int column = screen_.cursorColumn();
  screen_.moveCursor(column - n > 0 ? column - n : 1, screen_.cursorRow());
}

// Only ESC[2J clears; the other forms are taken and do nothing.
void AnsiInterpreter::eraseDisplay() {
  if (parameters_.isOnly(2)) clearScreen();
}

// Any ESC[K with at most one parameter erases to the end of the row, whatever the parameter says.
void AnsiInterpreter::eraseLine() {
  if (parameters_.count() < 2) screen_.clearToEndOfLine();
}

void AnsiInterpreter::selectGraphicRendition() {
  // ESC "[m" is ESC "[0m": boards end coloured text with it.
  if (parameters_.count() == 0) {
    screen_.setAttribute(kNormal);
    return;
  }
  uint8_t attr = screen_.attribute();
  for (int i = 0, n = parameters_.kept(); i < n; ++i) {
    const int p = parameters_.at(i);
    if (p == kReverse) {
      // Blink kept, background and foreground swapped, the bright bit lost.
      attr = static_cast<uint8_t>((attr & kBlink) | ((attr >> 4) & 0x07) | ((attr & 0x07) << 4));
    } else {
      attr = static_cast<uint8_t>((attr & kRendition[p].keep) | kRendition[p].set);
    }
  }
  screen_.setAttribute(attr);
}

void AnsiInterpreter::deviceStatusReport() {
  if (!parameters_.isOnly(6)) return;
  char text[32];
  const int length =
      std::snprintf(text, sizeof text, "\x1b[%02d;%02dR", screen_.cursorRow(), screen_.cursorColumn());
  output_.ansiReply(std::string_view(text, static_cast<size_t>(length)));
}

void AnsiInterpreter::saveCursor() {
  if (parameters_.count() != 0) return;
  savedColumn_ = screen_.cursorColumn();
  savedRow_ = screen_.cursorRow();
}

void AnsiInterpreter::restoreCursor() {
  if (parameters_.count() == 0) screen_.moveCursor(savedColumn_, savedRow_);
}

void AnsiInterpreter::startMusic() {
  musicLength_ = 0;
  collectingMusic_ = true;
}

void AnsiInterpreter::clearScreen() { screen_.clearWindow(); }

}  // namespace korv
