#pragma once
// The directory editor started from the terminal: which program, with what command line, and
// whether a failed start is reported (runProgram, then reportExecError when `reportError`).

#include <string>

namespace korv {

struct ProgramStart {
  std::string program;      // a DOS program name, looked for as runProgram does
  std::string commandLine;  // the one argument text
  bool reportError = true;  // show the external-program error report when the start fails
  bool operator==(const ProgramStart&) const = default;
};

// S in the dialing directory: the directory search.
ProgramStart ringbookSearch();

// Alt-E in the dialing directory: the editor on entry n, given as exactly three digits ("007"),
// the form the editor takes as an entry argument. A failed start goes unreported.
ProgramStart startRingbookForEntry(int n);

// "RINGBOOK.EXE 12 555-1234"-style text for test tables and traces.
std::string describe(const ProgramStart& start);

}  // namespace korv
