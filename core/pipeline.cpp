#include "core/pipeline.h"

#include <utility>

#include "core/character_maps.h"
#include "core/terminal.h"
#include "transfer/zmodem_detect.h"

namespace korv {

namespace {
constexpr uint8_t kBell = 7, kFormFeed = 12, kEsc = 27;
constexpr uint8_t kBrightBit = 0x08;
// More repeated characters than this in one second look like a flood meant to break a chat.
constexpr uint32_t kChatkillRepeats = 8;
constexpr int kChatkillToneHz = 1000;
}  // namespace

Pipeline::Pipeline(Terminal& t, AnsiScreen& ansiScreen)
    : t_(t), settings_(t.settings), state_(t.state), ansi_(t.ansi), screen_(t.screen), status_(t.status),
      timer_(t.machine.timer()), serial_(t.serial), avatar_(ansiScreen) {
  refreshSwitches();
}

void Pipeline::processReceivedText(const uint8_t* text, size_t size) {
  size_t at = 0;
  while (at < size) {
    at += processQuietRun(text + at, size - at);
    if (at == size) break;
    if (text[at] != 0) processReceived(text[at]);
    ++at;
  }
}

void Pipeline::refreshSwitches() {
  uint16_t mask = kAlways;
  auto add = [&mask](uint16_t bit, bool active) {
    if (active) mask |= bit;
  };
  add(kDecodeAscii, state_.decodeAsciiOn);
  add(kFastScreens, settings_.fastScreensOn && hooks_.matchFastScreens);
  add(kGlobalScan, state_.scan.running);
  add(kColourCode, codes_.collecting());
  add(kCapture, state_.captureOn);
  add(kChatkillRelease, state_.chatkill.release);
  add(kAvatar, settings_.avatarOn);
  add(kAvatarInsert, settings_.avatarOn && avatar_.avatarInsertMode());
  add(kAvatarParameter, avatar_.waiting());
  const bool zmodem = hooks_.zmodemDetect && ZmodemDetector::active(settings_.autoUpload);
  add(kZmodem, zmodem);
  add(kZmodemHeader, zmodem && zmodemWatching_);
  add(kWordMatcher, words_ != nullptr);
  add(kChatkill, state_.chatkillOn);
  add(kFullPath, fullPath_);
  mask_ = mask;
}

void Pipeline::setHooks(PipelineHooks hooks) {
  hooks_ = std::move(hooks);
  refreshSwitches();
}

void Pipeline::setWordMatcher(WordMatcher* matcher, WordMatcherHost* host) {
  words_ = matcher;
  wordHost_ = host;
  refreshSwitches();
}

void Pipeline::forceFullPath(bool on) {
  fullPath_ = on;
  refreshSwitches();
}

// What the short paths of processReceived leave, once the interpreter has had c: an ordinary
// character (a glyph at the end of the row, backspace, carriage return, line feed) that no active
// step wants still needs only the repeat count, the scrollback row, the screen and the status
// refresh; anything else takes every step.
void Pipeline::processFed(uint8_t c, bool ansiConsumed) {
  if (!ansiConsumed && (mask_ & kInterest[c] & ~kControl) == 0) {
    showOrdinary(c);
    processAfterShown(c);
    return;
  }
  processAfterAnsi(ansiConsumed ? 0 : c, ansiConsumed);
}

void Pipeline::showOrdinary(uint8_t c) {
  ChatkillState& chatkill = state_.chatkill;
  chatkill.repeatCount += c == chatkill.lastReceived;
  chatkill.lastReceived = c;
  // The mouse cursor is hidden while the screen may scroll.
  const bool lineFeed = c == kLineFeed;
  if (lineFeed) t_.helpers.mouseHide();
  if (lineFeed || (screen_.whereX() == kScreenColumns && c != kReturn)) t_.scrollback.storeScrollbackLine(screen_);
  screen_.write(c);
  if (lineFeed) t_.helpers.mouseShow();
}

void Pipeline::processAfterShown(uint8_t c) {
  wordMatcherStep(c);
  chatkillArmingStep(c);
  status_.statusRefresh();
  chatkillFloodStep();
}

void Pipeline::finishWordBoundary(uint8_t c) {
  words_->finishBoundary(*wordHost_);
  chatkillArmingStep(c);
  status_.statusRefresh();
  chatkillFloodStep();
}

void Pipeline::processFull(uint8_t c) {
  if (on(kAvatarParameter) && avatarParameterStep(c)) return;
  const bool consumed = settings_.ansiOn && ansi_.ansiFeed(c);
  processAfterAnsi(consumed ? 0 : c, consumed);
}

// Every step after the escape interpreter, in their order.
void Pipeline::processAfterAnsi(uint8_t c, bool ansiConsumed) {
  c = decodeAsciiStep(c);
  fastScreensStep(c);
  globalScanStep();
  c = colourCodeStep(c, ansiConsumed);
  captureStep(c, ansiConsumed);
  scrollbackStep(c, ansiConsumed);
  chatkillReleaseStep(c);
  repeatCountStep(c);
  c = avatarRepeatStep(c);
  c = avatarFormFeedStep(c);
  zmodemStep(c);
  if (c == kLineFeed) t_.helpers.mouseHide();
  bool shown = false;
  c = avatarStep(c, shown);
  // The interpreter's reply to a position query went out as the query was carried out
  // (AnsiLineOutput): nothing between the two steps sends to the line.
  c = showStep(c, shown);
  if (c == kLineFeed) t_.helpers.mouseShow();
  processAfterShown(c);
}

// Parameter bytes of an Avatar command are its own: no other step sees them. A command whose next
// byte did not come within its bounded wait, or whose call has ended, is given up first, and the
// byte then takes the whole sequence as any other.
bool Pipeline::avatarParameterStep(uint8_t c) {
  if (avatarCarrier_ && !serial_.carrierLatched()) {
    avatar_.giveUp();
  } else {
    // The ticks that passed since the last byte, told now rather than as they happen: nothing
    // depends on the command while no byte comes.
    const uint32_t ticks = timer_.biosTicks() - avatarTicks_;
    for (uint32_t i = 0; i < ticks && avatar_.waiting(); ++i) {
      if (i > static_cast<uint32_t>(AvatarInterpreter::kParameterWaitTicks)) {
        avatar_.giveUp();
        break;
      }
      avatar_.tick();
    }
  }
  const bool taken = avatar_.waiting();
  if (taken) {
    avatar_.feed(c);
    avatarTicks_ = timer_.biosTicks();
  }
  avatarChanged();
  return taken;
}

uint8_t Pipeline::decodeAsciiStep(uint8_t c) {
  return on(kDecodeAscii) && c > 127 ? decodeAsciiMap(c) : c;
}

void Pipeline::fastScreensStep(uint8_t c) {
  if (on(kFastScreens)) hooks_.matchFastScreens(c);
}

void Pipeline::globalScanStep() {
  if (on(kGlobalScan)) ++state_.scan.quietCount;
}

uint8_t Pipeline::colourCodeStep(uint8_t c, bool ansiConsumed) {
  if (!codes_.takes(c, ansiConsumed, settings_.fcolorOn)) return c;
  c = colourCodeActions(codes_.take(c, ansiConsumed, settings_.fcolorOn));
  setBit(kColourCode, codes_.collecting());
  return c;
}

void Pipeline::captureStep(uint8_t c, bool ansiConsumed) {
  if (!on(kCapture)) return;
  if (!t_.capture.captureCharacter(c, ansiConsumed, codes_.collecting(), settings_.ansiOn, settings_.avatarOn))
    t_.captureFailed();
}

// Before the character is shown: a line feed stores the row it leaves, a character in column 80
// the row it is about to wrap.
void Pipeline::scrollbackStep(uint8_t c, bool ansiConsumed) {
  if (c == kLineFeed || (screen_.whereX() == kScreenColumns && c != kReturn && c != kEsc && !ansiConsumed))
    t_.scrollback.storeScrollbackLine(screen_);
}

void Pipeline::chatkillReleaseStep(uint8_t c) {
  if (!on(kChatkillRelease)) return;
  state_.chatkill.release = false;
  setBit(kChatkillRelease, false);
  if (c == kReturn) {
    t_.helpers.statusMessage("CHATKILL disabled.");
    t_.setChatkill(false);
  }
}

void Pipeline::repeatCountStep(uint8_t c) {
  ChatkillState& chatkill = state_.chatkill;
  if (c == chatkill.lastReceived) ++chatkill.repeatCount;
  chatkill.lastReceived = c;
}

uint8_t Pipeline::avatarRepeatStep(uint8_t c) {
  if (!on(kAvatar) || c != kCtrlY) return c;
  startAvatarCommand(true);
  return 0;
}

uint8_t Pipeline::avatarFormFeedStep(uint8_t c) {
  if (!on(kAvatar) || c != kFormFeed) return c;
  screen_.clearWindow();
  (void)colourCodeActions(codes_.setColours(11, 0));
  return 0;
}

// Idle, the detector only waits for CAN; after one it sees every character until it answers that
// it is idle again.
void Pipeline::zmodemStep(uint8_t c) {
  if (!on(kZmodem) || (c != kCan && !on(kZmodemHeader))) return;
  zmodemWatching_ = hooks_.zmodemDetect(c);
  setBit(kZmodemHeader, zmodemWatching_ && on(kZmodem));
}

uint8_t Pipeline::avatarStep(uint8_t c, bool& shown) {
  if (!on(kAvatar)) return c;
  if (c == kCtrlV) {
    startAvatarCommand(false);
    return 0;
  }
  if (c == kTab && screen_.whereX() != kScreenColumns) {
    // The next multiple of eight: columns 1-7 go to 8, 8-15 to 16, up to 80.
    screen_.gotoXY((screen_.whereX() / 8 + 1) * 8, screen_.whereY());
    return 0;
  }
  if (on(kAvatarInsert) && c != 0 && avatar_.avatarInsert(c)) shown = true;
  return c;
}

uint8_t Pipeline::showStep(uint8_t c, bool shown) {
  if (c == kBell) {
    if (!state_.quietMode) t_.helpers.beep();
    return 0;
  }
  if (!codes_.collecting() && c != 0) {
    if (!shown) screen_.write(c);
  } else if (c == ']') {
    (void)colourCodeActions(codes_.close());
    setBit(kColourCode, codes_.collecting());
  }
  return c;
}

void Pipeline::wordMatcherStep(uint8_t c) {
  if (on(kWordMatcher)) words_->feed(c, *wordHost_);
}

void Pipeline::chatkillArmingStep(uint8_t c) {
  if (!on(kChatkill) || (c != 'x' && c != 'X')) return;
  state_.chatkill.release = true;
  setBit(kChatkillRelease, true);
}

void Pipeline::chatkillFloodStep() {
  if (!on(kChatkill) || state_.chatkill.repeatCount <= kChatkillRepeats) return;
  t_.serial.sendString("\rx\r");
  Speaker& speaker = t_.machine.speaker();
  speaker.sound(kChatkillToneHz);
  t_.helpers.statusMessage("Possible CHATKILL sequences found, exiting chat.");
  t_.setChatkill(false);
  speaker.noSound();
}

uint8_t Pipeline::colourCodeActions(const ColourCodes::Step& step) {
  for (ColourCodes::Action action : step) {
    switch (action) {
      case ColourCodes::Action::showCode:
      case ColourCodes::Action::showAndCaptureCode:
        screen_.write('[');
        screen_.write(codes_.shownText());
        if (action == ColourCodes::Action::showAndCaptureCode && on(kCapture) &&
            !(t_.capture.captureText("[") && t_.capture.captureText(codes_.shownText())))
          t_.captureFailed();
        break;
      case ColourCodes::Action::dim:
        screen_.setTextAttr(static_cast<uint8_t>(screen_.textAttr() & ~kBrightBit));
        break;
      case ColourCodes::Action::brighten:
        screen_.setTextAttr(static_cast<uint8_t>(screen_.textAttr() | kBrightBit));
        break;
      case ColourCodes::Action::setForeground: screen_.textColor(codes_.foreground()); break;
      case ColourCodes::Action::setBackground: screen_.textBackground(codes_.background()); break;
      case ColourCodes::Action::feedEscape: (void)ansi_.ansiFeed(kEsc); break;
      case ColourCodes::Action::avatarCommand: startAvatarCommand(false); break;
    }
  }
  return step.c();
}

void Pipeline::startAvatarCommand(bool repeat) {
  if (repeat) {
    avatar_.avatarRepeat();
  } else {
    avatar_.avatarCommand();
  }
  avatarTicks_ = timer_.biosTicks();
  avatarCarrier_ = serial_.carrierDetected();
  avatarChanged();
}

void Pipeline::avatarChanged() {
  setBit(kAvatarParameter, avatar_.waiting());
  setBit(kAvatarInsert, settings_.avatarOn && avatar_.avatarInsertMode());
}

}  // namespace korv
