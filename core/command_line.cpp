#include "core/command_line.h"

#include <cctype>

namespace korv {

namespace {

// Only the first ten characters of a parameter were ever looked at; the option is the second.
char optionLetter(const std::string& parameter) {
  std::string_view counted = std::string_view(parameter).substr(0, 10);
  if (counted.size() < 2) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(counted[1])));
}

}  // namespace

CommandLine scanCommandLine(const std::vector<std::string>& parameters) {
  CommandLine result;
  for (size_t i = 0; i < parameters.size(); ++i) {
    switch (optionLetter(parameters[i])) {
      case 'M':
        result.action = CommandLineAction::setup;
        return result;
      case '?':
        result.action = CommandLineAction::help;
        return result;
      case 'Q':
        result.quietMode = true;
        break;
      case 'L':
        // The file name is taken whole: a DOS name such as KORVALIN.LOG is longer than the ten
        // characters that count for an option word.
        if (i + 1 < parameters.size()) result.logFileName = parameters[++i];
        break;
      default:
        break;
    }
  }
  return result;
}

const std::vector<std::string_view>& commandLineHelp() {
  static const std::vector<std::string_view> lines = {
      "Korvalin Plus Command Line Options",
      "----------------------------------",
      "",
      "/M               Setup",
      "/L KORVALIN.LOG  Log to file KORVALIN.LOG",
      "/Q               Quiet mode (no beep)",
      "/?               This screen",
      "",
      "\"/\" may be substituted by \"-\"",
  };
  return lines;
}

}  // namespace korv
