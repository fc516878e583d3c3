/*
 * Carries out scripts and macro texts against a ScriptHost. A script is read, split and run line
 * by line; SEND hands its text to the macro interpreter, which may start another script, so the
 * two can call each other recursively. Echo, answer and the executing switch belong to one run,
 * while the depth and the cancel flag are shared by the nested levels. WAIT, PROMPT and STRING
 * share one receive loop and differ in the callback that says when they are done.
 */
#include "script/script_runner.h"

#include "config/settings.h"
#include "script/macro_text.h"
#include "script/wait_matcher.h"

namespace korv {
namespace {

class PortSink : public MacroSink {
 public:
  explicit PortSink(ScriptHost& host) : host_(host) {}
  void character(uint8_t c) override { host_.sendChar(c); }
  void word(const std::string& word) override { host_.sendString(word); }

 private:
  ScriptHost& host_;
};

// Shows expanded macro text locally, sending nothing. A word is spelled out because the host's
// screen call takes one byte.
class ScreenSink : public MacroSink {
 public:
  explicit ScreenSink(ScriptHost& host) : host_(host) {}
  void character(uint8_t c) override { host_.writeScreen(c); }
  void word(const std::string& word) override {
    for (char c : word) host_.writeScreen(static_cast<uint8_t>(c));
  }

 private:
  ScriptHost& host_;
};

uint8_t upperByte(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

}  // namespace

void ScriptRunner::runScriptFile(std::string_view name) {
  ScriptCursor start = host_.cursor();
  std::string file(name);
  // With eight scripts running depth_ is 8, and a ninth is refused before it asks for a name or
  // opens a file.
  if (depth_ >= kMaxScriptDepth) {
    host_.beep(3);
    host_.showMessage("Scripts nested too deep: " + file + " not run");
    return;
  }
  if (file.empty()) {
    std::string answer = host_.askLine("Path/Filename of script to execute:");
    std::optional<std::string> picked = host_.pickFile(answer);
    if (!picked || picked->empty()) {
      host_.setCursor(start);
      return;
    }
    file = *picked;
  }
  if (file.find('.') == std::string::npos) file += ".SCR";
  std::optional<std::string> bytes = host_.readScriptFile(file);
  if (!bytes) {
    host_.beep(3);
    host_.showMessage("File " + file + " not Found!");
    host_.setCursor(start);
    return;
  }
  host_.delayTicks(19);
  ++depth_;
  // The temporary vector lives until runLines returns, so the text views that commands hold into
  // its lines stay valid, also while a nested script runs.
  runLines(splitScriptLines(*bytes));
  --depth_;
  // Clearing the flag at an inner level would let the outer scripts go on after an Esc or a lost
  // carrier.
  if (depth_ == 0) cancelled_ = false;  // the next script starts afresh
  host_.resetTickCount();
  host_.setCursor(start);
}

void ScriptRunner::runLines(const std::vector<std::string>& lines) {
  Run run;
  size_t next = 0;
  while (next < lines.size() && !cancelled_) {
    // At most one key is taken per line. After an Esc here the line below is still carried out,
    // but its waits return at once, and the loop test then ends the run.
    if (std::optional<uint8_t> key = host_.pollKey()) takeKey(*key);
    // The index moves on before the command runs, so GOTO can simply overwrite it. GOTO 9 in a
    // five-line script sets it to 8, which ends the run.
    const std::string& line = lines[next++];
    ScriptCommand command = parseScriptLine(line);
    // There is one switch and no nesting count: the first ENDIF reached turns executing on again,
    // however many IF lines were skipped before it.
    if (command.kind == ScriptCommandKind::endIf) run.executing = true;
    if (command.kind == ScriptCommandKind::comment || !run.executing) continue;
    execute(command, run, next);
  }
}

void ScriptRunner::execute(const ScriptCommand& command, Run& run, size_t& next) {
  using K = ScriptCommandKind;
  switch (command.kind) {
    case K::none:
    case K::comment:
    case K::endIf:
      break;
    case K::ifAnswer:
      // Without a PROMPT answer so far, or without a character after IF, the condition is false
      // and lines are skipped up to ENDIF.
      run.executing = run.answer && command.ifChar != 0 && *run.answer == static_cast<uint8_t>(command.ifChar);
      break;
    case K::half: run.echo = false; break;
    case K::full: run.echo = true; break;
    case K::waitConnect: waitConnect(); break;
    case K::delay: host_.delayTicks(9); break;
    case K::gotoLine: next = static_cast<size_t>(command.gotoLine - 1); break;
    case K::send: runMacro(command.text); break;
    case K::wait: {
      WaitMatcher matcher(command.text);
      if (!matcher.done()) waitReceived(run, [&](uint8_t c) { return matcher.feed(c); });
      break;
    }
    case K::hangup:
      host_.dropDtr();
      host_.delayTicks(19);
      host_.raiseDtr();
      break;
    case K::prompt:
      waitReceived(run, [&](uint8_t c) {
        // The first character that is not zero is the answer. If a way out ends the wait, the
        // earlier answer stays.
        run.answer = upperByte(c);
        return true;
      });
      break;
    case K::string: {
      // Word 3 holds what has come so far also when a way out ends the line early.
      std::string word;
      words_.set(3, word);
      waitReceived(run, [&](uint8_t c) {
        if (c == '\r') return true;
        // Past the cap characters are dropped, but the wait still lasts until the CR.
        if (word.size() < kMaxTextLength) word.push_back(static_cast<char>(c));
        return false;
      });
      words_.set(3, word);
      break;
    }
  }
}

// Used between lines and in the receive loop. waitConnect reads its keys without it, so nothing
// typed there is sent or shown.
void ScriptRunner::takeKey(uint8_t key) {
  host_.sendChar(key);
  host_.writeScreen(key);
  if (key == kEsc) cancelled_ = true;
}

template <typename OnChar>
bool ScriptRunner::waitReceived(Run& run, OnChar onChar) {
  if (cancelled_) return false;  // Esc came with this line: the script is ending, no wait starts
  // Carrier loss is asked for only if carrier is up now; otherwise a host that reports the present
  // state would end the script at once.
  uint8_t what = kWaitKey | kWaitReceived | (host_.carrierDetected() ? kWaitCarrierLost : 0);
  while (true) {
    ScriptEvent event = host_.wait(what);
    switch (event.kind) {
      case ScriptEvent::Kind::key:
        takeKey(event.byte);
        if (event.byte == kEsc) return false;
        break;
      case ScriptEvent::Kind::received:
        if (event.byte == 0) break;  // the driver's "nothing received"
        if (run.echo) host_.sendChar(event.byte);
        host_.writeScreen(event.byte);
        // The callback comes last, so the character that completes the wait has already been
        // echoed and shown.
        if (onChar(event.byte)) return true;
        break;
      case ScriptEvent::Kind::carrierUp:
        break;
      case ScriptEvent::Kind::carrierLost:
      case ScriptEvent::Kind::ended:
        cancelled_ = true;
        return false;
    }
  }
}

void ScriptRunner::waitConnect() {
  if (cancelled_) return;
  while (true) {
    // Received bytes are not asked for, so they are left for the next WAIT, PROMPT or STRING.
    ScriptEvent event = host_.wait(kWaitKey | kWaitCarrierUp);
    switch (event.kind) {
      case ScriptEvent::Kind::key:
        // Other keys are dropped; Esc is the way out of a call that never comes.
        if (event.byte == kEsc) {
          cancelled_ = true;
          return;
        }
        break;
      case ScriptEvent::Kind::carrierUp:
        return;
      case ScriptEvent::Kind::ended:
        cancelled_ = true;
        return;
      case ScriptEvent::Kind::received:
      case ScriptEvent::Kind::carrierLost:
        break;
    }
  }
}

void ScriptRunner::runMacro(std::string_view text) {
  text = text.substr(0, kMaxTextLength);
  MacroParts parts = classifyMacro(text);
  switch (parts.action) {
    case MacroAction::none: return;
    case MacroAction::runProgram: host_.runProgram(parts.operand); return;
    case MacroAction::viewFile: host_.viewFile(parts.operand); return;
    // This closes the recursion: the nested script gets its own Run, and the caller goes on with
    // its next line unless cancelled_ was set.
    case MacroAction::runScript: runScriptFile(parts.operand); return;
    case MacroAction::toScreen: {
      host_.chatkillOff();
      ScreenSink sink(host_);
      expandMacroText(parts.operand, words_, sink);
      return;
    }
    case MacroAction::send: {
      host_.chatkillOff();
      PortSink sink(host_);
      expandMacroText(parts.operand, words_, sink);
      return;
    }
  }
}

}  // namespace korv
