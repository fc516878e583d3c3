#pragma once
// What the command line asks the directory editor to do.

#include <string>
#include <string_view>
#include <vector>

namespace korv {

enum class RingbookAction {
  editLoop,      // no arguments: ask for entry numbers until 0
  editEntry,     // an entry number: edit that entry, then end
  storeNumber,   // an entry number and a number of 1 to 15 characters: store it and end
  endAtOnce,     // an entry number outside 1 to 300: the editor ends before asking anything
  create,        // /F
  search,        // /S
  importProcomm, importTelemate, importQmodemPro, importBbsList,  // /P /T /Q /U
  importBoardList,  // /B [file]: an INI-style board list into the directory and the phone book
  help,          // /?
  helpHint,      // "RINGBOOK /? for help."
};

struct RingbookCommand {
  RingbookAction action = RingbookAction::editLoop;
  int entry = 0;       // the entry number for editEntry, storeNumber and endAtOnce
  std::string number;  // the number for storeNumber; for importBoardList the list's file name, if given
  bool operator==(const RingbookCommand&) const = default;
};

// The arguments as DOS handed them over: the command line split at blanks, so a number that
// contains a blank arrives cut there. Only the first three are kept.
std::vector<std::string> dosArguments(const std::vector<std::string>& argv);

// Decides the action from the (DOS-split) arguments.
//
// An option is "/" and a letter (either case; what follows the letter does not matter). An
// entry argument is one to three characters, each taken as a digit by its distance from "0"; any
// character that is not a digit makes it no entry number and the command line gets the help
// hint, as a first argument of four or more characters does.
[[nodiscard]] RingbookCommand parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace korv
