#include "core/colour_codes.h"

#include <cctype>

namespace korv {

namespace {
constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlV = 22;  // the Avatar command prefix

uint8_t upper(uint8_t c) { return static_cast<uint8_t>(std::toupper(c)); }

// The colour of a code letter, or -1 for a letter that names none.
int foregroundOf(uint8_t letter) {
  switch (letter) {
    case 'R': return 12;
    case 'Y': return 14;
    case 'G': return 10;
    case 'C': return 11;
    case 'B': return 9;
    case 'W': return 15;
    case 'M': return 13;
    default: return -1;
  }
}

int backgroundOf(uint8_t letter) {
  switch (letter) {
    case 'R': return 4;
    case 'Y': return 6;
    case 'G': return 2;
    case 'C': return 3;
    case 'B': return 1;
    case 'W': return 15;  // the screen keeps the low three bits: 7
    case 'M': return 5;
    default: return -1;
  }
}
}  // namespace

ColourCodes::Step ColourCodes::take(uint8_t c, bool ansiConsumed, bool fcolorOn) {
  Step step{c};
  const bool opening = opens(c, ansiConsumed, fcolorOn);
  switch (state_) {
    case State::closed:
      if (opening) open();  // the "[" goes on, and is not shown while the code is open
      return step;
    case State::givingUp:
      // Too long to be a code: it is text, and c goes on as an ordinary character (a "[" opens the
      // next code).
      show(step, Action::showAndCaptureCode);
      state_ = State::closed;
      if (opening) open();
      return step;
    default: break;
  }
  if (ansiConsumed) {
    // An escape sequence inside the code: the code was text, shown where it came, and the sequence
    // acts. Menus send "[" ESC "[37m" "5.20" ESC "[30m" "]" and mean the brackets to be seen.
    show(step, Action::showAndCaptureCode);
    state_ = State::closed;
    return step;
  }
  if (opening) {
    // A second "[": the open code is text, and this "[" is shown as an ordinary character. A
    // letter after "[F" or "[B" sets the stored colour again first, as every letter there does.
    if (state_ == State::foregroundLetter) step.add(Action::setForeground);
    if (state_ == State::backgroundLetter) step.add(Action::setBackground);
    show(step, Action::showCode);
    state_ = State::closed;
    return step;
  }
  switch (state_) {
    case State::firstCharacter: return takeFirst(c);
    case State::foregroundLetter: return takeColourLetter(c, true);
    case State::backgroundLetter: return takeColourLetter(c, false);
    case State::secondCharacter:
    case State::thirdCharacter:
      // An ESC or Ctrl-V here is neither collected nor shown; the Avatar step still sees a Ctrl-V.
      if (c != kEsc && c != kCtrlV) append(c);
      state_ = state_ == State::secondCharacter ? State::thirdCharacter : State::givingUp;
      return step;
    default: return step;
  }
}

ColourCodes::Step ColourCodes::takeFirst(uint8_t c) {
  Step step{c};
  if (c == kEsc || c == kCtrlV) {
    // "[" before an escape or Avatar command is text; the command goes to its interpreter.
    step.takeCharacter();
    show(step, Action::showCode);
    step.add(c == kEsc ? Action::feedEscape : Action::avatarCommand);
    state_ = State::closed;
    return step;
  }
  append(c);
  switch (upper(c)) {
    case '-':
      step.add(Action::dim);
      recognised_ = true;
      state_ = State::secondCharacter;
      break;
    case '+':
      step.add(Action::brighten);
      recognised_ = true;
      state_ = State::secondCharacter;
      break;
    case 'F': state_ = State::foregroundLetter; break;
    case 'B': state_ = State::backgroundLetter; break;
    default: state_ = State::givingUp; break;
  }
  return step;
}

ColourCodes::Step ColourCodes::takeColourLetter(uint8_t c, bool foreground) {
  Step step{c};
  const Action setColour = foreground ? Action::setForeground : Action::setBackground;
  if (c == kEsc || c == kCtrlV) {
    step.takeCharacter();
    show(step, Action::showAndCaptureCode);
    step.add(c == kEsc ? Action::feedEscape : Action::avatarCommand);
    step.add(setColour);
    state_ = State::closed;
    return step;
  }
  append(c);
  const int colour = foreground ? foregroundOf(upper(c)) : backgroundOf(upper(c));
  recognised_ = colour >= 0;
  if (colour >= 0) (foreground ? foreground_ : background_) = colour;
  // Set again even when the letter named no colour (this clears a blink bit of the ANSI side).
  step.add(setColour);
  state_ = State::thirdCharacter;
  return step;
}

ColourCodes::Step ColourCodes::close() {
  Step step{']'};
  if (!recognised_) show(step, Action::showCode);
  state_ = State::closed;
  return step;
}

ColourCodes::Step ColourCodes::setColours(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
  Step step;
  step.add(Action::setForeground);
  step.add(Action::setBackground);
  return step;
}

void ColourCodes::open() {
  state_ = State::firstCharacter;
  recognised_ = false;
  textLength_ = 0;
}

void ColourCodes::show(Step& step, Action action) {
  shown_ = text_;
  shownLength_ = textLength_;
  step.add(action);
}

void ColourCodes::append(uint8_t c) {
  if (textLength_ < kLongestCode) text_[textLength_++] = c;
}

}  // namespace korv
