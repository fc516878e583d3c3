#pragma once
// What every program of the suite answers as a Linux program, before anything of the DOS program
// happens: --help (or -h) prints its usage and --version the suite's version, both on standard
// output with exit code 0, so that asking a program what it is never writes a configuration or
// takes "--help" for a file name. Any argument counts, wherever it stands; the DOS options (/?,
// /Q, ...) are the program's own and pass through untouched.
//
// Also the process's first step: standard input, output or error that the caller left closed are
// opened on /dev/null, so that no file or pipe the program opens later takes their place (a log
// file on descriptor 1 would receive the final screen; a pipe on descriptor 0 would be read as
// the keyboard and wait forever).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

struct ProgramInfo {
  std::string_view name;   // the command's name, as typed: "korvstat"
  std::string_view usage;  // the lines after "Usage: ", each ending with '\n'
};

// The suite's version (the build's project version).
std::string_view suiteVersion();

// The text to print when the arguments (without the program name) ask for the help or the
// version; nothing when the program is to run.
std::optional<std::string> hostOptionReply(const std::vector<std::string>& arguments, const ProgramInfo& info);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Call before anything opens a
// descriptor.
void openMissingStandardDescriptors();

}  // namespace korv
