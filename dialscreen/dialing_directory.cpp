#include "dialscreen/dialing_directory.h"

#include "config/exec_error.h"
#include "dialing/directory_format.h"
#include "dialscreen/dialer.h"
#include "dialscreen/directory_browser.h"
#include "dialscreen/directory_view.h"
#include "dialscreen/mouse_click.h"
#include "music/background_tune.h"
#include "platform/text_lines.h"
#include "session/session.h"

namespace korv {

namespace {

constexpr std::string_view kDirectoryFile = "DIALING.DIR";
constexpr int kMissingBeeps = 3;

// The screen while it is open: the browser and the dialer, and the terminal's place to go back to.
class DialingDirectoryScreen {
 public:
  DialingDirectoryScreen(Session& session, const DialScreenHooks& hooks)
      : s_(session), hooks_(hooks), path_(session.machine.files().resolve(kDirectoryFile)) {}

  void run();

 private:
  // What a batch of the dialer's actions came to.
  struct Outcome {
    bool settle = false;  // the 10-tick wait before the dial text
    bool redial = false;  // repeat dial: the entry again
    bool finished = false;
    bool connected = false;
  };

  void draw();
  void perform(const std::vector<BrowserAction>& actions);
  void runProgram(const ProgramStart& start);
  // One dial of entry n with every repeat; true when it connected.
  bool dial(int n);
  void countDown(Outcome& outcome);
  Outcome perform(const std::vector<DialAction>& actions);
  void leave();

  Session& s_;
  const DialScreenHooks& hooks_;
  const std::string path_;
  DirectoryBrowser browser_;
  Dialer dialer_;
  int cursorColumn_ = 1, cursorRow_ = 1;  // the terminal's, in its window
};

void DialingDirectoryScreen::run() {
  Screen& screen = s_.screen;
  cursorColumn_ = screen.whereX();
  cursorRow_ = screen.whereY();
  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  FileSource probe;
  if (!probe.open(path_)) {
    for (int i = 0; i < kMissingBeeps; ++i) s_.helpers.beep();
    s_.helpers.statusMessage(kNoDirectoryMessage);
    // The message put the terminal's window back; the cursor goes back where it was in it.
    screen.gotoXY(cursorColumn_, cursorRow_);
    return;
  }
  s_.helpers.saveScreen();
  draw();
  while (browser_.state() != DirectoryState::closed) {
    const WaitEnd end = s_.wait(WaitRequest().untilKey().untilMouseButton().withMenuClock());
    if (end == WaitEnd::key) {
      perform(browser_.key(s_.helpers.readKey()));
    } else if (end == WaitEnd::mouse) {
      perform(browser_.click(waitForMouseRelease(s_).y));
    } else {
      // No key can come any more: the screen closes as on Esc, and the terminal sees the end.
      break;
    }
  }
  leave();
}

void DialingDirectoryScreen::draw() {
  DirectoryView view{browser_.current(), browser_.moreView(), s_.settings.color(ColorItem::setupOptionColor),
                     s_.settings.color(ColorItem::setupValueColor)};
  FileSource file;
  VisibleEntries entries;
  if (file.open(path_)) {
    entries = readVisibleEntries(file, browser_.current());
  } else {
    // Gone while the screen was open (the editor replaced it and failed): the rows read as empty.
    MemorySource none("");
    entries = readVisibleEntries(none, browser_.current());
  }
  s_.helpers.mouseHide();
  drawDirectory(s_.screen, view, entries);
  s_.helpers.mouseShow();
}

void DialingDirectoryScreen::perform(const std::vector<BrowserAction>& actions) {
  for (const BrowserAction& a : actions) {
    switch (a.kind) {
      case BrowserAction::Kind::redraw: draw(); break;
      case BrowserAction::Kind::write: applyScreenWrite(s_.screen, a.write); break;
      case BrowserAction::Kind::runProgram: runProgram(a.program); break;
      case BrowserAction::Kind::dial: perform(browser_.dialEnded(dial(a.entry))); break;
      case BrowserAction::Kind::close: break;
    }
  }
}

void DialingDirectoryScreen::runProgram(const ProgramStart& start) {
  const ProgramResult result = s_.machine.runProgram(start.program, start.commandLine);
  if (start.reportError) reportExecError(s_.machine, result);
}

bool DialingDirectoryScreen::dial(int n) {
  for (;;) {
    DialEntry entry;
    if (FileSource file; file.open(path_)) entry = readEntryWhole(file, n);
    const DialSettings settings{s_.settings.dialPrefix, s_.settings.dialTimeoutSeconds, s_.settings.baudRate};
    Outcome outcome = perform(dialer_.start(n, entry, settings));
    if (outcome.settle) {
      // Until tickCount reaches 10: the wait ends once it exceeds 9.
      (void)s_.wait(WaitRequest().forTicks(kSettleTicks - 1));
      outcome = perform(dialer_.settled(s_.machine.nowMicros()));
    }
    countDown(outcome);
    if (dialer_.state() == DialState::announced) {
      // The announcement is on the screen and the tune plays until a key (both bytes of an
      // extended key are read and dropped); at the end of input nothing waits.
      Key key{0, 0};
      if (s_.wait(WaitRequest().untilKey()) == WaitEnd::key) key = s_.helpers.readKey();
      outcome = perform(dialer_.key(key, s_.machine.nowMicros()));
    }
    if (!outcome.redial) return outcome.connected;
  }
}

// The dialer's order on each pass: the clock, a waiting key, then carrier. A modem that has
// carrier already (a dial while online) connects at the first pass.
void DialingDirectoryScreen::countDown(Outcome& outcome) {
  while (dialer_.state() == DialState::countingDown) {
    if (!s_.serial.carrierDetected()) {
      (void)s_.wait(WaitRequest().untilKey().untilCarrierChange().until(dialer_.nextDeadline()));
    }
    outcome = perform(dialer_.clock(s_.machine.nowMicros()));
    if (dialer_.state() != DialState::countingDown) return;
    if (s_.machine.keyboard().keyPressed()) {
      outcome = perform(dialer_.key(s_.helpers.readKey(), s_.machine.nowMicros()));
      if (dialer_.state() != DialState::countingDown) return;
    }
    if (s_.serial.carrierDetected()) {
      const bool tunePlaying = hooks_.tune != nullptr && hooks_.tune->playing();
      outcome = perform(dialer_.carrier(tunePlaying));
    }
  }
}

DialingDirectoryScreen::Outcome DialingDirectoryScreen::perform(const std::vector<DialAction>& actions) {
  Outcome outcome;
  for (const DialAction& a : actions) {
    switch (a.kind) {
      case DialAction::Kind::selectPort:
        s_.activePort = static_cast<uint16_t>(a.value);
        s_.reopenPort();
        break;
      case DialAction::Kind::setBaudRate:
        s_.settings.baudRate = static_cast<uint16_t>(a.value);
        s_.serial.setBaudRate(s_.settings.baudRate);
        break;
      case DialAction::Kind::waitTicks: outcome.settle = true; break;
      case DialAction::Kind::send: s_.serial.sendString(a.text); break;
      case DialAction::Kind::write: applyScreenWrite(s_.screen, a.write); break;
      case DialAction::Kind::refreshClock: s_.helpers.menuClock(); break;
      case DialAction::Kind::statusMessage: s_.helpers.statusMessage(a.text); break;
      case DialAction::Kind::runScript:
        if (hooks_.runScriptFile) hooks_.runScriptFile(a.text);
        break;
      case DialAction::Kind::log: s_.logEvent(a.text); break;
      case DialAction::Kind::startTune:
        if (hooks_.tune != nullptr) hooks_.tune->startTune();
        break;
      case DialAction::Kind::stopTune:
        if (hooks_.tune != nullptr) hooks_.tune->stopTune();
        break;
      case DialAction::Kind::redial: outcome.redial = true; break;
      case DialAction::Kind::finished:
        outcome.finished = true;
        outcome.connected = a.value != 0;
        break;
    }
  }
  return outcome;
}

void DialingDirectoryScreen::leave() {
  Screen& screen = s_.screen;
  s_.helpers.restoreScreen();
  screen.setWindow(1, s_.state.statusBarOn ? 2 : 1, kScreenColumns, kScreenRows);
  screen.gotoXY(cursorColumn_, cursorRow_);
  s_.helpers.resetTicks();
}

}  // namespace

void runDialingDirectory(Session& session, const DialScreenHooks& hooks) {
  DialingDirectoryScreen screen(session, hooks);
  screen.run();
}

}  // namespace korv
