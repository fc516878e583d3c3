#pragma once
// The ANSI escape interpreter: a state machine fed one received character at a time.
//
// It moves the cursor, clears and sets colours through an AnsiScreen, and hands the answer to the
// cursor-position query and ANSI music strings to an AnsiOutput as it meets them. It tells the
// caller whether it consumed the character; a consumed character must not be shown, anything else
// (plain text, a control character inside a sequence) the caller shows itself. Plain text outside
// a sequence is not touched: the common path is one test.
//
// Sequences the table of finals does not carry out are still taken whole, up to their final byte
// (40h-7Eh), and dropped: boards send terminal modes (ESC "[?7h", ESC "[?25l", ESC "[=7h"),
// queries (ESC "[>c") and sequences of other terminals, and none of their bytes must reach the
// screen or be read as the parameters of a later sequence. Of the private modes one is carried
// out: ESC "[?33h" and ESC "[?33l" switch iCE colours (bit 7 a bright background, not blinking)
// on and off, for art drawn with sixteen backgrounds.
//
// The state survives between characters and while the caller stops feeding (ANSI switched off):
// feeding again continues the sequence. Only construction resets it; each program builds one.
// Malformed input is never reported, and nothing collected can grow past its bound (parameters:
// AnsiParameters; music text: 255 characters).

#include <array>
#include <cstdint>
#include <string_view>

#include "emulation/ansi_output.h"
#include "emulation/ansi_parameters.h"
#include "emulation/ansi_screen.h"

namespace korv {

class AnsiInterpreter {
 public:
  enum class State : uint8_t {
    text,        // plain text
    escape,      // after ESC
    parameters,  // after ESC "[", between parameters
    number,      // inside a number
    quoted,      // inside a quoted string
    ignoring,    // a sequence that is not carried out (private marker, intermediate): up to its final
    privateParameters,  // after ESC "[?", between parameters: the private modes
    privateNumber,      // inside a number of a private mode
  };

  // The private mode ESC "[?33h" / "l" sets: iCE colours.
  static constexpr int kIceColoursMode = 33;

  static constexpr uint8_t kEsc = 27;
  static constexpr uint8_t kFormFeed = 12;
  static constexpr uint8_t kShiftOut = 14;  // ends an ANSI music string
  // A music string this long is not music after all: it is shown as text instead.
  static constexpr int kMusicLimit = 255;

  AnsiInterpreter(AnsiScreen& screen, AnsiOutput& output);
  AnsiInterpreter(const AnsiInterpreter&) = delete;
  AnsiInterpreter& operator=(const AnsiInterpreter&) = delete;

  // Feeds one character; true when the interpreter consumed it (the caller must not show it).
  // The characters that make up most of a sequence (ESC, "[", digits, ";") are taken here, inline;
  // final characters, quoted strings, music and everything unusual go to feedSequence.
  [[gnu::always_inline]] bool ansiFeed(uint8_t c) {
    if (idle_ && c != kEsc && c != kFormFeed) {
      consumed_ = false;
      return false;
    }
    if (!collectingMusic_ && takeCommon(c)) [[likely]]
      return true;
    return feedSequence(c);
  }

  // The characters of `text` from its start that ansiFeed would take inline, taken: ESC, "[",
  // digits, ";" and the frequent finals, up to the first character that is not one of them or
  // that stands between sequences (ESC excepted), or a NUL. Returns how many; each was consumed.
  // None of them changes anything but the parameters, the state and the screen.
  size_t takeSequenceRun(const uint8_t* text, size_t size) {
    size_t taken = 0;
    if (collectingMusic_) return 0;
    while (taken < size) {
      const uint8_t c = text[taken];
      if (c == kEsc) {
        taken += takeSequence(text + taken, size - taken);
        continue;
      }
      if (idle_ || !takeCommon(c)) break;
      ++taken;
    }
    return taken;
  }

  // Between sequences (and no music): ansiFeed passes every character but ESC and form feed on
  // untouched.
  bool idle() const { return idle_; }
  // What ansiFeed(c) does for such a character, for a caller that has seen idle() and knows c is
  // neither ESC nor form feed.
  void passText() { consumed_ = false; }

  // The result of the latest ansiFeed. A caller that did not feed a character (ANSI off) must
  // count it as not consumed itself.
  bool ansiConsumed() const { return consumed_; }

  // Set while an ANSI music string is being collected.
  bool collectingMusic() const { return collectingMusic_; }
  State state() const { return state_; }
  const AnsiParameters& parameters() const { return parameters_; }

 private:
  bool feedSequence(uint8_t c);
  // What ansiFeed does inline, outside music: true when c was consumed here, false when it must go
  // to feedSequence (nothing changed then).
  [[gnu::always_inline]] bool takeCommon(uint8_t c) {
    if (c == kEsc) return takeInSequence(State::escape);
    const bool digit = static_cast<unsigned>(c - '0') < 10;
    switch (state_) {
      case State::escape:
        if (c == '[') {
          parameters_.clear();
          return takeInSequence(State::parameters);
        }
        break;
      case State::parameters:
        if (digit) {
          parameters_.setCurrent(static_cast<uint8_t>(c - '0'));
          return takeInSequence(State::number);
        }
        if (c == ';') {
          parameters_.setCurrent(0);  // an empty parameter is 0
          parameters_.next();
          return takeInSequence(State::parameters);
        }
        return takeFrequentFinal(c, false);
      case State::number:
        if (digit) {
          parameters_.appendDigit(static_cast<uint8_t>(c - '0'));
          return takeInSequence(State::number);
        }
        if (c == ';') {
          parameters_.next();
          return takeInSequence(State::parameters);
        }
        return takeFrequentFinal(c, true);
      default: break;
    }
    return false;
  }
  // The final characters boards send most (colours, cursor position and moves, clears) end the
  // sequence here; any other character is left, with the number still open when `numberOpen`, for
  // feedSequence.
  bool takeFrequentFinal(uint8_t c, bool numberOpen) {
    // Colour changes are most of a board's sequences: tested first, they cost a branch the
    // processor guesses right rather than a jump through the table.
    if (c == 'm') [[likely]] {
      if (numberOpen) parameters_.next();
      selectGraphicRendition();
      return endFrequent();
    }
    switch (c) {
      case 'H': case 'J': case 'K': case 'A': case 'B': case 'C': case 'D': break;
      default: return false;
    }
    if (numberOpen) parameters_.next();
    switch (c) {
      case 'H': cursorPosition(); break;
      case 'J': eraseDisplay(); break;
      case 'K': eraseLine(); break;
      case 'A': cursorUp(); break;
      case 'B': cursorDown(); break;
      case 'C': cursorRight(); break;
      default: cursorLeft(); break;
    }
    return endFrequent();
  }
  // None of the frequent finals starts music, so the interpreter is back between sequences.
  bool endFrequent() {
    state_ = State::text;
    idle_ = true;
    consumed_ = true;
    return true;
  }
  // takeCommon for each byte of a sequence from its ESC on, in one pass: ESC "[", the parameters
  // and a frequent final, as far as they go. Returns how many bytes were taken (at least the ESC).
  size_t takeSequence(const uint8_t* text, size_t size) {
    if (size < 2 || text[1] != '[') return takeInSequence(State::escape) ? 1 : 0;
    bool numberOpen = false;
    const size_t at = 2 + parameters_.read(text + 2, size - 2, numberOpen);
    if (at < size && takeFrequentFinal(text[at], numberOpen)) return at + 1;
    // The sequence goes on past the text, or its next byte is for feedSequence.
    takeInSequence(numberOpen ? State::number : State::parameters);
    return at;
  }
  // A character consumed inside a sequence, which goes on in `next` (never plain text).
  bool takeInSequence(State next) {
    state_ = next;
    idle_ = false;
    consumed_ = true;
    return true;
  }
  void collectMusic(uint8_t c);
  bool onText(uint8_t c);
  bool onEscape(uint8_t c);
  bool onParameters(uint8_t c);
  bool onNumber(uint8_t c);
  bool onQuoted(uint8_t c);
  bool onIgnoring(uint8_t c);
  bool onPrivate(uint8_t c);
  void carryOut(uint8_t finalChar);
  void setPrivateMode(uint8_t finalChar);  // h, l after ESC "[?

  // One handler per final character.
  void cursorPosition();         // H, f
  void cursorPositionSwapped();  // r
  void cursorUp();               // A
  void cursorDown();             // B
  void cursorRight();            // C
  void cursorLeft();             // D
  void eraseDisplay();           // J
  void eraseLine();              // K
  void selectGraphicRendition(); // m
  void deviceStatusReport();     // n
  void saveCursor();             // s
  void restoreCursor();          // u
  void startMusic();             // M
  void clearScreen();            // form feed, ESC[2J

  AnsiScreen& screen_;
  AnsiOutput& output_;

  State state_ = State::text;
  bool idle_ = true;  // plain text and no music: nothing to do for ordinary characters
  bool consumed_ = false;
  AnsiParameters parameters_;
  uint8_t quote_ = 0;  // the " or ' that opened the quoted string

  int savedColumn_ = 1, savedRow_ = 1;

  bool collectingMusic_ = false;
  std::array<char, kMusicLimit> music_{};
  int musicLength_ = 0;
};

}  // namespace korv
