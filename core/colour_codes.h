#pragma once
// Bracketed colour codes in the received text: "[fr]" sets a light red foreground, "[bb]" a blue
// background, "[+]" and "[-]" brighten and dim, and anything that turns out not to be a code is
// shown as the text it was. A code is at most three characters after its "[", so the collector
// never holds more than a few bytes; it gives up at the fourth.
//
// The collector is a state machine over the characters that follow a "[" and touches nothing
// itself: each call takes one character as the pipeline hands it over and returns what the
// pipeline must do for it, in order (show what turned out not to be a code, change the attribute,
// hand an escape or an Avatar command on), with the character as the later steps should see it.

#include <array>
#include <cstdint>
#include <string_view>

namespace korv {

class ColourCodes {
 public:
  enum class State : uint8_t {
    closed,            // no code open: a "[" opens one
    firstCharacter,    // after "[": "+", "-", "F" or "B" make a code, anything else gives it up
    foregroundLetter,  // after "[F": the letter of a foreground colour
    backgroundLetter,  // after "[B": the letter of a background colour
    secondCharacter,   // after "[+" or "[-"
    thirdCharacter,    // two characters after the "["
    givingUp,          // three characters, or a first one that made no code: the next one ends it
  };

  // From 1: a 0 ends the actions packed in a Step.
  enum class Action : uint8_t {
    showCode = 1,        // "[" and text() to the screen
    showAndCaptureCode,  // the same, and to the capture file while capture is on
    dim,                 // the bright-foreground bit of the attribute cleared
    brighten,            // ... and set
    setForeground,       // foreground() set on the screen (which clears the blink bit)
    setBackground,       // background() set on the screen (foreground and blink kept)
    feedEscape,          // the ESC goes to the escape interpreter
    avatarCommand,       // the Avatar command runs (for a Ctrl-V)
  };

  // What one call returns: the character as the later steps see it (0 when the collector took it)
  // and up to three actions in order, four bits each. Packed in one word, a step is built and
  // returned in a register; kept as bytes and an array it went through memory, and reading it back
  // stalled every call.
  class Step {
   public:
    class Iterator {
     public:
      explicit Iterator(uint32_t rest) : rest_(rest) {}
      Action operator*() const { return static_cast<Action>(rest_ & 0xF); }
      Iterator& operator++() {
        rest_ >>= 4;
        return *this;
      }
      bool operator!=(const Iterator& other) const { return rest_ != other.rest_; }

     private:
      uint32_t rest_;
    };

    explicit Step(uint8_t c = 0) : bits_(c) {}
    uint8_t c() const { return static_cast<uint8_t>(bits_); }
    void takeCharacter() { bits_ &= ~0xFFu; }
    void add(Action action) {  // at most three to a step
      const uint32_t count = bits_ >> kCountShift;
      bits_ = (bits_ + (1u << kCountShift)) | static_cast<uint32_t>(action) << (kActionShift + 4 * count);
    }
    Iterator begin() const { return Iterator((bits_ >> kActionShift) & 0xFFF); }
    Iterator end() const { return Iterator(0); }

   private:
    static constexpr int kActionShift = 8, kCountShift = 28;
    uint32_t bits_;  // the character in bits 0-7, the actions from bit 8, their count from bit 28
  };

  // A code holds at most this many characters after its "[" (the "]" included).
  static constexpr int kLongestCode = 3;

  bool collecting() const { return state_ != State::closed; }
  // Non-zero exactly while collecting(): the pipeline's short paths or it in with their switches.
  State state() const { return state_; }
  static_assert(static_cast<int>(State::closed) == 0);

  // Whether take() has anything to do with c: a code is open, or c opens one (a "[" that the escape
  // interpreter did not take, with colour codes on).
  bool takes(uint8_t c, bool ansiConsumed, bool fcolorOn) const {
    return collecting() || opens(c, ansiConsumed, fcolorOn);
  }
  // The character after the escape interpreter, ASCII decoding and the FastScreen matcher;
  // `ansiConsumed` when the interpreter took it (c is then 0). Only the "[" that opens a code looks
  // at `fcolorOn`: switched off in the middle, the open code is finished as it began.
  [[nodiscard]] Step take(uint8_t c, bool ansiConsumed, bool fcolorOn);
  // The show step's "]" while a code is open: the code ends, and one that did nothing is shown as
  // its text (the "]" is its last character).
  [[nodiscard]] Step close();
  // The Avatar form feed's colours, stored as a code's would be.
  [[nodiscard]] Step setColours(int foreground, int background);

  // The characters collected after the "[" of the open code; ESC and Ctrl-V are never collected.
  std::string_view text() const {
    return {reinterpret_cast<const char*>(text_.data()), static_cast<size_t>(textLength_)};
  }
  // What showCode shows after its "[": the text of the code that ended last. It is kept apart from
  // the open code's, as the character that ends a code may open the next ("[x[" shows "[x").
  std::string_view shownText() const {
    return {reinterpret_cast<const char*>(shown_.data()), static_cast<size_t>(shownLength_)};
  }
  // The colours that codes (and the Avatar form feed) set: light grey on black at start.
  int foreground() const { return foreground_; }
  int background() const { return background_; }

 private:
  static bool opens(uint8_t c, bool ansiConsumed, bool fcolorOn) { return c == '[' && fcolorOn && !ansiConsumed; }
  void open();
  void append(uint8_t c);
  // Adds showCode or showAndCaptureCode to the step, with the open code's text as shownText().
  void show(Step& step, Action action);
  Step takeFirst(uint8_t c);
  Step takeColourLetter(uint8_t c, bool foreground);

  State state_ = State::closed;
  bool recognised_ = false;  // the open code has done something: it is not shown at its "]"
  std::array<uint8_t, kLongestCode> text_{};
  int textLength_ = 0;
  std::array<uint8_t, kLongestCode> shown_{};
  int shownLength_ = 0;
  int foreground_ = 7;
  int background_ = 0;
};

}  // namespace korv
