#include "core/pipeline.h"

#include <utility>

#include "core/character_maps.h"
#include "core/terminal.h"

namespace korv {

namespace {
constexpr uint8_t kBell = 7, kTab = 9, kLineFeed = 10, kFormFeed = 12, kReturn = 13;
constexpr uint8_t kCtrlV = 22, kCtrlY = 25, kEsc = 27;
constexpr uint8_t kBrightBit = 0x08;
// More repeated characters than this in one second look like a flood meant to break a chat.
constexpr uint32_t kChatkillRepeats = 8;
constexpr int kChatkillToneHz = 1000;
}  // namespace

void Pipeline::processReceivedText(const uint8_t* text, size_t size) {
  size_t at = 0;
  while (at < size) {
    at += processQuietRun(text + at, size - at);
    if (at == size) break;
    if (text[at] != 0) processReceived(text[at]);
    ++at;
  }
}

void Pipeline::setHooks(PipelineHooks hooks) {
  hooks_ = std::move(hooks);
  const bool consumedHooks = hooks_.zmodemDetect || hooks_.feedWordMatcher;
  consumedHooksSet_ = consumedHooks;
  // The scrollback line is not one of them: the inline short paths take only glyphs that stay on
  // the row, never a line feed or a character at the last column, which are all it stores at, and
  // processFed's short path stores it itself.
  glyphHooksSet_ = consumedHooks;
}

// What the short paths of processReceived leave, once the interpreter has had c: an ordinary
// character with the optional steps idle still needs only the repeat count, the screen and the
// status refresh; anything else takes every step.
void Pipeline::processFed(uint8_t c, bool ansiConsumed) {
  Terminal& t = t_;
  // A line feed is ordinary too but for the mouse cursor, hidden while the screen may scroll.
  const bool lineFeed = c == kLineFeed;
  if (!ansiConsumed && (kOrdinary[c] || lineFeed) && optionalStepsIdle()) {
    ChatkillState& chatkill = t.state.chatkill;
    chatkill.repeatCount += c == chatkill.lastReceived;
    chatkill.lastReceived = c;
    // The scrollback line is stored here too: the short path skips only the steps that are idle.
    if (hooks_.storeScrollbackLine &&
        (lineFeed || (t.screen.whereX() == kScreenColumns && c != kReturn && c != kEsc)))
      hooks_.storeScrollbackLine();
    if (lineFeed) t.helpers.mouseHide();
    t.screen.write(c);
    if (lineFeed) t.helpers.mouseShow();
    t.status.statusRefresh();
    return;
  }
  processAfterAnsi(ansiConsumed ? 0 : c, ansiConsumed);
}

// Every step after the escape interpreter, in their order.
void Pipeline::processAfterAnsi(uint8_t c, bool ansiConsumed) {
  Settings& settings = settings_;
  TerminalState& state = state_;
  Screen& screen = screen_;
  if (state.decodeAsciiOn && c > 127) c = decodeAsciiMap(c);
  if (settings.fastScreensOn && hooks_.matchFastScreens) hooks_.matchFastScreens(c);
  if (state.scan.running) ++state.scan.quietCount;

  ColourCodes& codes = t_.colourCodes;
  if (codes.takes(c, ansiConsumed, settings.fcolorOn))
    c = colourCodeStep(codes.take(c, ansiConsumed, settings.fcolorOn));

  if (state.captureOn) captureCharacter(c, ansiConsumed);
  if (hooks_.storeScrollbackLine &&
      (c == kLineFeed || (screen.whereX() == kScreenColumns && c != kReturn && c != kEsc && !ansiConsumed)))
    hooks_.storeScrollbackLine();

  if (state.chatkill.release) releaseChatkill(c);
  if (c == state.chatkill.lastReceived) ++state.chatkill.repeatCount;
  state.chatkill.lastReceived = c;

  bool shown = false;
  if (settings.avatarOn) {
    if (c == kCtrlY) {
      if (hooks_.avatarRepeat) hooks_.avatarRepeat();
      c = 0;
    } else if (c == kFormFeed) {
      avatarFormFeed();
      c = 0;
    }
  }
  if (hooks_.zmodemDetect) hooks_.zmodemDetect(c);
  if (c == kLineFeed) t_.helpers.mouseHide();
  if (settings.avatarOn) c = avatarStep(c, shown);
  // The interpreter's reply to a position query went out as the query was carried out
  // (AnsiLineOutput): nothing between the two steps sends to the line.

  if (c == kBell) {
    c = 0;
    if (!state.quietMode) t_.helpers.beep();
  } else if (!codes.collecting() && c != 0) {
    if (!shown) screen.write(c);
  } else if (c == ']') {
    (void)colourCodeStep(codes.close());
  }

  if (c == kLineFeed) t_.helpers.mouseShow();
  if (hooks_.feedWordMatcher) hooks_.feedWordMatcher(c);
  if (state.chatkillOn && (c == 'x' || c == 'X')) state.chatkill.release = true;
  t_.status.statusRefresh();
  if (state.chatkillOn && state.chatkill.repeatCount > kChatkillRepeats) chatkillFlood();
}

uint8_t Pipeline::colourCodeStep(const ColourCodes::Step& step) {
  Screen& screen = screen_;
  const ColourCodes& codes = t_.colourCodes;
  for (ColourCodes::Action action : step) {
    switch (action) {
      case ColourCodes::Action::showCode:
      case ColourCodes::Action::showAndCaptureCode:
        screen.write('[');
        screen.write(codes.text());
        if (action == ColourCodes::Action::showAndCaptureCode && state_.captureOn) {
          t_.capture.write('[');
          t_.capture.write(codes.text());
        }
        break;
      case ColourCodes::Action::dim:
        screen.setTextAttr(static_cast<uint8_t>(screen.textAttr() & ~kBrightBit));
        break;
      case ColourCodes::Action::brighten:
        screen.setTextAttr(static_cast<uint8_t>(screen.textAttr() | kBrightBit));
        break;
      case ColourCodes::Action::setForeground: screen.textColor(codes.foreground()); break;
      case ColourCodes::Action::setBackground: screen.textBackground(codes.background()); break;
      case ColourCodes::Action::feedEscape: (void)ansi_.ansiFeed(kEsc); break;
      case ColourCodes::Action::avatarCommand:
        if (hooks_.avatarCommand) hooks_.avatarCommand();
        break;
    }
  }
  return step.c();
}

void Pipeline::captureCharacter(uint8_t c, bool ansiConsumed) {
  if (c == 0 || ansiConsumed || t_.colourCodes.collecting()) return;
  if (c == kEsc && t_.settings.ansiOn) return;
  if (c == kCtrlV && t_.settings.avatarOn) return;
  t_.capture.write(c);
}

void Pipeline::releaseChatkill(uint8_t c) {
  TerminalState& state = t_.state;
  if (c == kReturn) {
    t_.helpers.statusMessage("CHATKILL disabled.");
    state.chatkillOn = false;
  }
  state.chatkill.release = false;
}

void Pipeline::avatarFormFeed() {
  t_.screen.clearWindow();
  (void)colourCodeStep(t_.colourCodes.setColours(11, 0));
}

uint8_t Pipeline::avatarStep(uint8_t c, bool& shown) {
  Screen& screen = t_.screen;
  if (c == kCtrlV) {
    if (hooks_.avatarCommand) hooks_.avatarCommand();
    return 0;
  }
  if (c == kTab && screen.whereX() != kScreenColumns) {
    // The next multiple of eight: columns 1-7 go to 8, 8-15 to 16, up to 80.
    screen.gotoXY((screen.whereX() / 8 + 1) * 8, screen.whereY());
    return 0;
  }
  if (c != 0 && hooks_.avatarInsert && hooks_.avatarInsert(c)) shown = true;
  return c;
}

void Pipeline::chatkillFlood() {
  TerminalState& state = t_.state;
  t_.serial.sendString("\rx\r");
  Speaker& speaker = t_.machine.speaker();
  speaker.sound(kChatkillToneHz);
  t_.helpers.statusMessage("Possible CHATKILL sequences found, exiting chat.");
  state.chatkillOn = false;
  speaker.noSound();
}

}  // namespace korv
