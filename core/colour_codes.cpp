#include "core/colour_codes.h"

#include <cctype>

#include "core/terminal.h"

namespace korv {

namespace {
constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlV = 22;  // the Avatar command prefix
constexpr uint8_t kBrightBit = 0x08;
// After this many characters a code is no code.
constexpr uint16_t kLongestCode = 3;
// Set after an unknown first character, so that the next one abandons the code.
constexpr uint16_t kAbandonNext = 5;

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

uint8_t ColourCodes::collect(uint8_t c) {
  ColourCodeState& s = state_;
  if (s.codeLength < UINT16_MAX) ++s.codeLength;
  if (s.codeLength > kLongestCode) {
    abandon(true);
    return c;
  }
  if (c != kEsc && c != kCtrlV) append(c);

  Screen& screen = t_.screen;
  if (s.codeLength == 1) {
    switch (upper(c)) {
      case '-':
        screen.setTextAttr(static_cast<uint8_t>(screen.textAttr() & ~kBrightBit));
        s.codeRecognised = true;
        break;
      case '+':
        screen.setTextAttr(static_cast<uint8_t>(screen.textAttr() | kBrightBit));
        s.codeRecognised = true;
        break;
      case 'F':
        s.foregroundCode = true;
        break;
      case 'B':
        s.backgroundCode = true;
        break;
      case kEsc:
      case kCtrlV:
        return passOn(c, false);
      default:
        s.codeLength = kAbandonNext;
        break;
    }
  }
  if (s.codeLength == 2 && (s.foregroundCode || s.backgroundCode)) c = colourLetter(c, s.foregroundCode);
  return c;
}

uint8_t ColourCodes::colourLetter(uint8_t c, bool foreground) {
  ColourCodeState& s = state_;
  s.codeRecognised = true;
  if (c == kEsc || c == kCtrlV) {
    c = passOn(c, true);
  } else {
    int colour = foreground ? foregroundOf(upper(c)) : backgroundOf(upper(c));
    if (colour < 0) {
      s.codeRecognised = false;
    } else if (foreground) {
      s.foreground = colour;
    } else {
      s.background = colour;
    }
  }
  // Set again even when the letter named no colour (this clears a blink bit of the ANSI side).
  if (foreground) {
    t_.screen.textColor(s.foreground);
  } else {
    t_.screen.textBackground(s.background);
  }
  return c;
}

// An escape or Avatar command inside a code: what was collected is shown, and the character goes
// to its interpreter.
uint8_t ColourCodes::passOn(uint8_t c, bool withText) {
  Screen& screen = t_.screen;
  screen.write('[');
  if (withText) {
    screen.write(state_.text());
    if (t_.state.captureOn) {
      t_.capture.write('[');
      t_.capture.write(state_.text());
    }
  }
  if (c == kEsc) {
    t_.ansi.ansiFeed(c);
  } else if (t_.pipeline.hooks().avatarCommand) {
    t_.pipeline.hooks().avatarCommand();
  }
  end();
  return 0;
}

void ColourCodes::start() {
  ColourCodeState& s = state_;
  if (s.inColourCode) {
    abandon(false);
    return;
  }
  s.inColourCode = true;
  s.foregroundCode = s.backgroundCode = s.codeRecognised = false;
  s.codeLength = 0;
}

void ColourCodes::finish() {
  ColourCodeState& s = state_;
  s.inColourCode = false;
  if (!s.codeRecognised) {
    t_.screen.write('[');
    t_.screen.write(s.text());
  }
  s.codeTextLength = 0;
}

void ColourCodes::setColours(int foreground, int background) {
  state_.foreground = foreground;
  state_.background = background;
  t_.screen.textColor(foreground);
  t_.screen.textBackground(background);
}

void ColourCodes::append(uint8_t c) {
  ColourCodeState& s = state_;
  if (s.codeTextLength < ColourCodeState::kCodeTextLimit) s.codeText[s.codeTextLength++] = c;
}

void ColourCodes::end() {
  state_.inColourCode = false;
  state_.codeTextLength = 0;
}

void ColourCodes::abandon(bool toCapture) {
  ColourCodeState& s = state_;
  s.inColourCode = false;
  t_.screen.write('[');
  t_.screen.write(s.text());
  if (toCapture && t_.state.captureOn) {
    t_.capture.write('[');
    t_.capture.write(s.text());
  }
  s.codeTextLength = 0;
}

}  // namespace korv
