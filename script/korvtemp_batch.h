#pragma once
// korvtemp.bat, the batch file the DOS shell (Alt-R) runs with "COMSPEC /C KORVTEMP.BAT": echo
// off, a prompt that tells the user how to come back, the user's own command interpreter, and
// the way back to the terminal's directory and drive once the user types EXIT. It is rewritten
// for every shell and left in the directory afterwards.

#include <string>
#include <string_view>

namespace korv {

class Machine;

inline constexpr const char* kKorvtempName = "korvtemp.bat";
inline constexpr const char* kShellCommandLine = "/C KORVTEMP.BAT";

// The five lines, each ended by CR LF. `prompt` is the PROMPT variable (empty when unset),
// `directory` the current DOS directory with its drive ("C:\TERM").
std::string korvtempBatch(std::string_view comspec, std::string_view prompt, std::string_view directory);

// Writes korvtemp.bat into the current directory from the machine's environment. A write that
// fails ends the program through the run-time error path.
void writeKorvtempBatch(Machine& machine);

}  // namespace korv
