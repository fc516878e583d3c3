#pragma once
// Macro texts: the ten macros, the online scripts' responses and a script's SEND lines. The first
// character chooses the action; any other text is sent to the port with two escapes:
//   "^x"  the control character of x: its upper-cased code minus 64 ("^M" carriage return,
//         "^[" Esc; the code wraps round as a byte, so "^1" is 241)
//   "~d"  word d (0 oldest to 5 newest) of the recent received words; "~" with anything else
//         sends nothing and uses that character up
// A "^" or "~" at the very end does nothing. Operands of the actions are taken as written: a "~"
// there is part of the name, so received text never chooses a program, file or script.

#include <cstdint>
#include <string>
#include <string_view>

#include "script/recent_words.h"

namespace korv {

enum class MacroAction : uint8_t {
  none,        // empty text
  runProgram,  // "*name": start the program with an empty command line
  viewFile,    // "@name": the file viewer
  runScript,   // "&name": runScriptFile
  toScreen,    // "%text": the escapes written on the screen instead of sent
  send,        // anything else: the whole text, escapes applied, to the port
};

struct MacroParts {
  MacroAction action = MacroAction::none;
  std::string_view operand;  // from the second character for the four actions; the whole text for send
};

MacroParts classifyMacro(std::string_view text);

// Where an expanded text goes, piece by piece.
class MacroSink {
 public:
  virtual ~MacroSink() = default;
  virtual void character(uint8_t c) = 0;
  virtual void word(const std::string& word) = 0;
};

// Applies the "^" and "~" escapes of `text` into `sink`.
void expandMacroText(std::string_view text, const RecentWords& words, MacroSink& sink);

}  // namespace korv
