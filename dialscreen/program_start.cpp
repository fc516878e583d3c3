/*
 * Builds the directory editor's start requests as plain data, for the caller to run.
 */
#include "dialscreen/program_start.h"

#include <cstdio>

namespace korv {

ProgramStart ringbookSearch() { return ProgramStart{"RINGBOOK.EXE", "/S", true}; }

ProgramStart startRingbookForEntry(int n) {
  char digits[8];
  // Pads with zeros: 7 becomes "007" and 300 stays "300".
  std::snprintf(digits, sizeof digits, "%03d", n);
  return ProgramStart{"ringbook.exe", digits, false};
}

std::string describe(const ProgramStart& start) {
  return start.program + " " + start.commandLine + (start.reportError ? "" : " (unreported)");
}

}  // namespace korv
