#pragma once
// The script language's lines: a file's bytes into numbered lines, and the command a line holds.
//
// A command is recognised by the first characters of its line (column 1, no leading blanks), any
// case except DELAY, which must be the whole line in capitals. A line that is no command is
// ignored: there is no syntax error, so labels and notes can be written freely.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// The lines of a script file: ended by CR LF, a lone LF or a lone CR, the last one possibly
// without an end; each cut to 255 characters, as the DOS line reader read them.
std::vector<std::string> splitScriptLines(std::string_view bytes);

enum class ScriptCommandKind : uint8_t {
  none,         // not a command: ignored
  comment,      // ";" in column 1
  endIf,        // ENDIF: executing on (tested even while executing is off)
  ifAnswer,     // IF c
  half,         // HALF: received characters are not echoed
  full,         // FULL: received characters are sent back
  waitConnect,  // WAITC...: wait for carrier
  delay,        // DELAY: 9 ticks
  gotoLine,     // GOTO n
  send,         // SEND text: the text as a macro
  wait,         // WAIT text
  hangup,       // HANGUP: DTR low for 19 ticks
  prompt,       // PROMPT: one character from the remote becomes the answer
  string,       // STRIN...: one line from the remote into word 3
};

struct ScriptCommand {
  ScriptCommandKind kind = ScriptCommandKind::none;
  std::string_view text;  // SEND and WAIT: everything after the command word and its blank
  char ifChar = 0;        // IF: the upper-cased fourth character, 0 when the line has none
  int gotoLine = 1;       // GOTO: the line read next (1 to 9)
};

// `line` must outlive the result's text.
ScriptCommand parseScriptLine(std::string_view line);

}  // namespace korv
