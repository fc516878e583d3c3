/*
 * Draws the top screen row and notices calls coming and going. refreshNow redraws the chat line on
 * each pass, the other parts when the timer's second changes. Drawing needs the full-screen
 * window, so DrawingScope opens it and returns to the terminal window afterwards. The carrierSeen
 * flag ties the call together: noticeCarrier sets it and zeroes the online ticks, logCarrierLoss
 * reports them and clears it.
 */
#include "core/status_line.h"

#include "session/status_text.h"
#include "core/terminal.h"

namespace korv {

namespace {
constexpr int kYellow = 14, kLightGrey = 7, kWhite = 15, kLightCyan = 11;
constexpr uint8_t kShade = 0xB0, kSeparator = 0xF0, kUmlautA = 0x8E;
constexpr int kChatColumn = 29;
constexpr int kClockColumn = 70;
constexpr std::string_view kMenuHelp = " F10 = Menu   HOME = Help  ";

// Notes the cursor and the attribute, and gives them back with the terminal window at the end of
// a drawing step.
class DrawingScope {
 public:
  // The cursor is read in the initializers, before the body changes the window, so it is the
  // terminal window's position that is kept.
  explicit DrawingScope(Screen& screen)
      : screen_(screen), attribute_(screen.textAttr()), column_(screen.whereX()), row_(screen.whereY()) {
    screen_.setWindow(1, 1, kScreenColumns, kScreenRows);
  }
  ~DrawingScope() {
    // The window comes back first because the saved cursor position belongs to it.
    screen_.setWindow(1, 2, kScreenColumns, kScreenRows);
    screen_.gotoXY(column_, row_);
    screen_.setTextAttr(attribute_);
  }
  DrawingScope(const DrawingScope&) = delete;
  DrawingScope& operator=(const DrawingScope&) = delete;

 private:
  Screen& screen_;
  uint8_t attribute_;
  int column_, row_;
};

}  // namespace

void StatusLine::refreshNow() {
  TerminalState& state = t_.state;
  int second = t_.machine.timer().timeOfDay().second;
  if (state.chatMode && state.statusBarOn) drawChatLine();
  if (second != state.lastDrawnSecond) {
    if (state.statusBarOn) {
      drawOnceASecond(second);
    } else {
      // With the bar off the second is still recorded; otherwise refreshIdle would fail on every
      // character until the bar returned.
      state.lastDrawnSecond = second;
    }
  }
  if (state.carrierSeen && !t_.serial.carrierDetected()) logCarrierLoss();
  // DrawingScope always leaves the full-height window, so the reservation is applied again after
  // any drawing. Both windows start at row 2, so the cursor's coordinates carry over unchanged.
  if (state.bottomLineReserved) {
    Screen& screen = t_.screen;
    int column = screen.whereX(), row = screen.whereY();
    screen.setWindow(1, 2, kScreenColumns, kScreenRows - 1);
    screen.gotoXY(column, row);
  }
}

void StatusLine::drawChatLine() {
  Screen& screen = t_.screen;
  DrawingScope scope(screen);
  screen.gotoXY(kChatColumn, 1);
  screen.textColor(kWhite);
  screen.textBackground(t_.settings.color(ColorItem::statusBarBackground));
  // Only what fits on the row, and the end of the line, where the user is typing: a longer text
  // would wrap into the terminal window below.
  std::string_view line = t_.state.chatLine;
  constexpr size_t kRoom = kScreenColumns - kChatColumn;  // up to column 79; 80 stays clear
  // A 60-character line loses its first 9, leaving the 51 that fill columns 29 to 79.
  if (line.size() > kRoom) line = line.substr(line.size() - kRoom);
  screen.write(line);
  screen.clearToEndOfRow();
}

// Runs only while the bar is shown, so hiding it also stops the scan steps, the per-second resets
// and the noticing of new calls.
void StatusLine::drawOnceASecond(int second) {
  TerminalState& state = t_.state;
  // A nonzero quietCount skips one step and is then cleared. The step runs before the DrawingScope
  // opens, so it still has the terminal window.
  if (state.scan.running && state.scan.quietCount == 0) t_.hotkeys.globalScanStep();
  if (state.scan.running) state.scan.quietCount = 0;
  state.scriptFired = false;

  Screen& screen = t_.screen;
  {
    DrawingScope scope(screen);
    state.chatkill.repeatCount = 0;
    screen.gotoXY(1, 1);
    screen.textColor(kYellow);
    screen.textBackground(t_.settings.color(ColorItem::statusBarBackground));
    drawIndicators();
    const Settings& settings = t_.settings;
    screen.write(portSettingsText(t_.activePort, settings.baudRate, static_cast<int>(settings.parity),
                                  settings.stopBits == StopBits::Two));
    screen.textColor(kLightGrey);
    if (!state.chatMode) {
      screen.write(kMenuHelp);
      screen.clearToEndOfRow();
      if (t_.serial.carrierDetected()) {
        // Comes before the time is written, so that a new call starts from zero rather than from
        // ticks left over.
        noticeCarrier();
        screen.textColor(settings.color(ColorItem::clockColor));
        screen.write(onlineTimeText(onlineTicks()));
        screen.write("  ");
      }
    }
    screen.gotoXY(kClockColumn, 1);
    screen.textColor(settings.color(ColorItem::clockColor));
    screen.write(clockText(t_.machine.timer().timeOfDay()));
    state.lastDrawnSecond = second;
  }
}

// Eight flags, seven separators and a blank take 16 columns, so the port settings start at column
// 17.
void StatusLine::drawIndicators() {
  const TerminalState& state = t_.state;
  const Settings& settings = t_.settings;
  Screen& screen = t_.screen;
  auto flag = [&screen](bool on, uint8_t letter) { screen.write(on ? letter : kShade); };
  flag(settings.scriptsOn, 'S');
  screen.write(kSeparator);
  flag(state.decodeAsciiOn, 'A');
  screen.write(kSeparator);
  flag(state.writeAsciiOn, kUmlautA);
  screen.write(kSeparator);
  flag(settings.autoUpload, 'Z');
  screen.write(kSeparator);
  flag(state.quietMode, 'Q');
  screen.write(kSeparator);
  if (state.rainbowOn) {
    // This C differs from the capture flag's only by place and colour; restoring the attribute
    // keeps the later flags yellow.
    uint8_t attribute = screen.textAttr();
    screen.textColor(kLightCyan);
    screen.write('C');
    screen.setTextAttr(attribute);
  } else {
    screen.write(kShade);
  }
  screen.write(kSeparator);
  flag(state.quoteReverseOn, 'R');
  screen.write(kSeparator);
  flag(state.captureOn, 'C');
  screen.write(' ');
}

void StatusLine::noticeCarrier() {
  TerminalState& state = t_.state;
  if (state.carrierSeen) return;
  state.carrierSeen = true;
  t_.logEvent(kLogCarrierDetected);
  InterruptsDisabled guard(t_.machine.bus());
  state.onlineTicks = 0;
}

void StatusLine::logCarrierLoss() {
  TerminalState& state = t_.state;
  uint32_t ticks = onlineTicks();
  {
    // The guard covers the reset alone, so the log is written after it has been released.
    InterruptsDisabled guard(t_.machine.bus());
    state.onlineTicks = 0;
  }
  t_.logEvent(carrierDroppedMessage(onlineSeconds(ticks)));
  state.carrierSeen = false;
}

uint32_t StatusLine::onlineTicks() {
  // The tick handler adds to it; read it whole.
  InterruptsDisabled guard(t_.machine.bus());
  return t_.state.onlineTicks;
}

}  // namespace korv
