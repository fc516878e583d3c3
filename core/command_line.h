#pragma once
// The terminal's command line: /M (setup), /L file (log name), /Q (quiet), /? (help).
//
// Only the second character of a parameter names the option, in upper case, so "/Q", "-q", "xQ"
// and "/quiet" all mean quiet mode. Options act in the order they are met; /M and /? end the scan.
// The parameter after /L is its file name and is never taken as an option itself.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

enum class CommandLineAction { run, setup, help };

struct CommandLine {
  CommandLineAction action = CommandLineAction::run;
  bool quietMode = false;
  std::optional<std::string> logFileName;  // set by /L
};

[[nodiscard]] CommandLine scanCommandLine(const std::vector<std::string>& parameters);

// The lines that /? writes, one item a line.
const std::vector<std::string_view>& commandLineHelp();

}  // namespace korv
