#pragma once
// The two interpreters: runScriptFile carries out a script file, runMacro one macro text. Each
// runs to its end in the caller's thread, talking to the terminal only through a ScriptHost.
//
// The ways out of a wait (the language itself has none for WAIT, PROMPT and STRING):
//   - Esc: during any wait, or read between lines, ends the script after the current line; the
//     key is still sent and shown, as every key a script reads is. Scripts nested through "&"
//     end with it: the user wants out of what is running, not out of its innermost level only.
//   - Carrier lost during WAIT, PROMPT or STRING (only when carrier was there when the wait
//     began, so a script may talk to the modem in command mode): the wait ends, and so do the
//     script and the scripts it is nested in, since what follows was meant for the call.
//   - The host's "ended" (input ended for good): as Esc.
// Nesting is bounded: a script that runs itself through "&", directly or in a ring, stops at
// kMaxScriptDepth levels with a message, and the levels below go on with their next line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/recent_words.h"
#include "script/script_host.h"
#include "script/script_line.h"

namespace korv {

class ScriptRunner {
 public:
  // Scripts that may be running at once (the outermost one included). DOS gave out of stack
  // somewhere deep; eight covers any sensible chain of login, menu and mail scripts.
  static constexpr int kMaxScriptDepth = 8;

  // `words` are the word matcher's recent words: "~d" reads them, STRING writes word 3.
  ScriptRunner(ScriptHost& host, RecentWords& words) : host_(host), words_(words) {}

  // An empty name asks for one ("Path/Filename of script to execute:") and lets the file picker
  // choose; a name without a "." anywhere gets ".SCR". The cursor ends where it was.
  void runScriptFile(std::string_view name);
  // Up to 255 characters of `text` are carried out (see macro_text.h).
  void runMacro(std::string_view text);

  // How many scripts are running now (0 outside a script).
  int depth() const { return depth_; }

 private:
  struct Run {
    bool executing = true;
    bool echo = false;  // FULL: received characters go back to the remote
    std::optional<uint8_t> answer;  // PROMPT's character, upper case
  };
  static constexpr uint8_t kEsc = 27;

  void runLines(const std::vector<std::string>& lines);
  // Carries out one command; `next` is the index of the line read next (GOTO moves it).
  void execute(const ScriptCommand& command, Run& run, size_t& next);
  void takeKey(uint8_t key);
  // Received characters to `onChar` until it returns true (true), or a way out (false).
  template <typename OnChar>
  bool waitReceived(Run& run, OnChar onChar);
  void waitConnect();

  ScriptHost& host_;
  RecentWords& words_;
  int depth_ = 0;
  bool cancelled_ = false;  // Esc, carrier loss or the end of input: every running script ends
};

}  // namespace korv
