/*
 * Connects the script interpreters and the word matcher to the running session. An entry call
 * first brings the recent words up to date, then hands over to the runner, which calls back
 * through the ScriptHost overrides for port, screen, keyboard and files. Waits and delays both go
 * through the session's own wait. The runner and this class thus call each other, and an entry
 * call returns when the macro or script has ended.
 */
#include "script/session_scripts.h"

#include "config/exec_error.h"
#include "platform/dos_files.h"
#include "session/session.h"

namespace korv {

// Members are built in the order they are declared: the matcher must come before the runner, which
// takes its recent words, and session_ comes last, so the matcher is given the parameter instead.
SessionScripts::SessionScripts(Session& session)
    : matcher(session.settings, session.state), runner(*this, matcher.recentWords()), session_(session) {}

void SessionScripts::catchUpWords() {
  // Only from the terminal: inside a script, what its waits took is the script's, not the words'.
  if (runner.depth() == 0) matcher.catchUp(session_.serial.recentlyTaken(WordMatcher::kCatchUpBytes));
}

// Key 10 reads macros[9]; a number outside the range does nothing.
void SessionScripts::runMacroKey(int n) {
  if (n < 1 || n > kMacroCount) return;
  runMacro(session_.settings.macros[static_cast<size_t>(n - 1)]);
}

void SessionScripts::runMacro(std::string_view text) {
  catchUpWords();
  runner.runMacro(text);
}

void SessionScripts::runScriptFile(std::string_view name) {
  catchUpWords();
  runner.runScriptFile(name);
}

// The result is dropped: the interpreters have no way to learn that a byte was not sent.
void SessionScripts::sendChar(uint8_t c) { (void)session_.serial.sendChar(c); }
void SessionScripts::sendString(std::string_view text) { session_.serial.sendString(text); }
bool SessionScripts::carrierDetected() { return session_.serial.carrierDetected(); }
void SessionScripts::dropDtr() { session_.serial.dropDtr(); }
void SessionScripts::raiseDtr() { session_.serial.raiseDtr(); }

void SessionScripts::writeScreen(uint8_t c) { session_.screen.write(c); }
ScriptCursor SessionScripts::cursor() { return {session_.screen.whereX(), session_.screen.whereY()}; }
void SessionScripts::setCursor(ScriptCursor position) { session_.screen.gotoXY(position.column, position.row); }

std::optional<uint8_t> SessionScripts::pollKey() {
  Keyboard& keyboard = session_.machine.keyboard();
  if (!keyboard.keyPressed()) return std::nullopt;
  return keyboard.readKey();
}

ScriptEvent SessionScripts::wait(uint8_t what) {
  using Kind = ScriptEvent::Kind;
  SerialDriver& serial = session_.serial;
  Machine& machine = session_.machine;
  // The request below asks for a change of carrier, so a state that already holds is answered
  // here; otherwise WAITC could wait for a carrier that is already up.
  const bool carrier = serial.carrierDetected();
  if ((what & kWaitCarrierUp) && carrier) return {Kind::carrierUp, 0};
  if ((what & kWaitCarrierLost) && !carrier) return {Kind::carrierLost, 0};
  // The request is built anew on each turn because the input may end during the wait, which
  // changes how the next one has to end.
  for (;;) {
    // What arrives stays in the ring until the interpreter takes it, one byte per event: the
    // script, not the terminal emulation, decides where it goes.
    WaitRequest request;
    request.key = (what & kWaitKey) != 0;
    request.byte = (what & kWaitReceived) != 0;
    request.carrierChange = (what & (kWaitCarrierUp | kWaitCarrierLost)) != 0;
    request.withStatusLine();
    if (machine.inputEnded()) {
      // The deadline counts from this call, and each received byte returns to the interpreter,
      // which calls again if it needs more. So the 30 seconds measure quiet, not the length of the
      // whole wait.
      request.until(machine.nowMicros() + kScriptInputEndedQuietMicros).onInputEnd(InputEnd::deadlineOnly);
    } else {
      request.onInputEnd(InputEnd::endsWait);
    }
    switch (session_.wait(request)) {
      case WaitEnd::key: return {Kind::key, machine.keyboard().readKey()};
      case WaitEnd::received: return {Kind::received, serial.receiveChar()};
      // The direction is read after the event and may be the one not asked for; the runner's loops
      // pass over it and wait again.
      case WaitEnd::carrier: return {serial.carrierDetected() ? Kind::carrierUp : Kind::carrierLost, 0};
      case WaitEnd::inputEnded: continue;  // now with the quiet deadline above
      case WaitEnd::text:
      case WaitEnd::mouse:  // not asked for
      case WaitEnd::deadline: return {Kind::ended, 0};
    }
  }
}

// A delay of 19 asks the wait for 18. The result is ignored, so the script goes on whatever ended
// the wait.
void SessionScripts::delayTicks(int ticks) {
  // The wait ends once tickCount exceeds its count: `ticks` ticks is one less.
  (void)session_.wait(WaitRequest().forTicks(ticks - 1).withStatusLine());
}

void SessionScripts::resetTickCount() { session_.helpers.resetTicks(); }

std::string SessionScripts::askLine(std::string_view question) {
  std::string line;
  session_.helpers.statusPrompt(question, line, true);
  return line;
}

void SessionScripts::showMessage(std::string_view text) { session_.helpers.statusMessage(text); }

void SessionScripts::beep(int times) {
  for (int i = 0; i < times; ++i) session_.helpers.beep();
}

std::optional<std::string> SessionScripts::pickFile(std::string_view mask) {
  // With a hook set its answer is final, and the rules below do not apply.
  if (pickFileHook) return pickFileHook(mask);
  // Nothing typed means no file, and the runner then gives up and puts the cursor back.
  if (mask.empty()) return std::nullopt;
  if (mask.find_first_of("*?") == std::string_view::npos) return std::string(mask);
  // Without the picker box a mask can still name one file.
  std::vector<DirEntry> found = session_.machine.files().find(mask);
  // No match and several matches both give nothing, as there is no way to choose here.
  if (found.size() == 1) return found[0].name;
  return std::nullopt;
}

std::optional<std::string> SessionScripts::readScriptFile(std::string_view name) {
  return readFileBytes(session_.machine.files().resolve(name));
}

void SessionScripts::runProgram(std::string_view name) {
  ProgramResult result = session_.machine.runProgram(name, "");
  if (result.dosError <= 0) return;
  // The report takes the window; what the user was looking at comes back after Enter.
  Screen& screen = session_.screen;
  // The copy is taken before the report draws. Cursor and colour are saved beside it, since
  // putting the cells back does not restore them.
  VideoMemory cells = screen.video();
  int column = screen.whereX(), row = screen.whereY();
  uint8_t attribute = screen.textAttr();
  reportExecError(session_.machine, result);
  screen.video() = cells;
  // The cells were replaced as a whole, not through write(), so the screen is told that they
  // changed.
  screen.touch();
  screen.gotoXY(column, row);
  screen.setTextAttr(attribute);
}

void SessionScripts::viewFile(std::string_view name) {
  if (viewFileHook) {
    viewFileHook(name);
    return;
  }
  session_.helpers.statusMessage("No file viewer for " + std::string(name));
}

void SessionScripts::chatkillOff() { session_.state.chatkillOn = false; }

bool SessionScripts::globalScanRunning() const { return session_.state.scan.running; }

}  // namespace korv
