#pragma once
// The scripts, macros and online scripts of the running terminal: the interpreters and the word
// matcher over the session. This is the ScriptHost of the interpreters and the WordMatcherHost of
// the matcher: the port is the session's serial driver, the waits are the session's one wait (one
// key, one received byte taken from the ring, carrier up or lost), the prompts are statusPrompt.
//
// Everything that carries out a macro text or a script from the terminal goes through here (the
// ten macros, Alt-F, the dialer's entry scripts, the online scripts' responses), so that the
// words a "~d" sends are the received words of that moment: while the matcher is left out of the
// receive pipeline (WordMatcher::idle), they are worked out from the receive ring's tail first.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "script/script_host.h"
#include "script/script_runner.h"
#include "script/word_matcher.h"

namespace korv {

class Session;

// Once keyboard input has ended for good (keys from a file), a script's wait goes on while the
// board keeps sending, and ends after this long without a byte: as the terminal follows a call
// after its keys have run out.
inline constexpr uint64_t kScriptInputEndedQuietMicros = 30'000'000;

class SessionScripts final : private ScriptHost, private WordMatcherHost {
 public:
  explicit SessionScripts(Session& session);
  SessionScripts(const SessionScripts&) = delete;
  SessionScripts& operator=(const SessionScripts&) = delete;

  // Alt-1 .. Alt-0: macro n (1 to 10).
  void runMacroKey(int n);
  // A macro text, or a script file (an empty name asks for one), from the terminal.
  void runMacro(std::string_view text);
  void runScriptFile(std::string_view name);

  // The recent words as they stand now, for a reader outside the interpreters (the automatic
  // upload's file name): worked out first while the matcher is not a pipeline step.
  const RecentWords& currentWords() {
    catchUpWords();
    return matcher.recentWords();
  }

  // What the matcher acts on, for the receive pipeline, whose step feeds the matcher directly.
  WordMatcherHost& wordMatcherHost() { return *this; }

  // What other features give the interpreters (the terminal's wiring sets both): the file picker
  // and the file viewer. Without them, as in tests, a typed name is taken as it stands (a mask that
  // matches one file gives that file), and "@" says that there is no viewer.
  std::function<std::optional<std::string>(std::string_view mask)> pickFileHook;
  std::function<void(std::string_view name)> viewFileHook;

  WordMatcher matcher;
  ScriptRunner runner;

 private:
  void catchUpWords();

  // ScriptHost.
  void sendChar(uint8_t c) override;
  void sendString(std::string_view text) override;
  bool carrierDetected() override;
  void dropDtr() override;
  void raiseDtr() override;
  void writeScreen(uint8_t c) override;
  ScriptCursor cursor() override;
  void setCursor(ScriptCursor position) override;
  std::optional<uint8_t> pollKey() override;
  ScriptEvent wait(uint8_t what) override;
  void delayTicks(int ticks) override;
  void resetTickCount() override;
  std::string askLine(std::string_view question) override;
  void showMessage(std::string_view text) override;
  void beep(int times) override;
  std::optional<std::string> pickFile(std::string_view mask) override;
  std::optional<std::string> readScriptFile(std::string_view name) override;
  void runProgram(std::string_view name) override;
  void viewFile(std::string_view name) override;
  void chatkillOff() override;

  // WordMatcherHost.
  void runResponse(const std::string& macro) override { runner.runMacro(macro); }
  void userIdAlert() override { beep(3); }
  bool globalScanRunning() const override;

  Session& session_;
};

}  // namespace korv
