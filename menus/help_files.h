#pragma once
// Where the terminal's own data files (KORVHELP.SCN, KEYWORDS.SCN, KEYWORDS.DAT) are found, and
// reading a screen file.
//
// The DOS program looked only in the current directory. Here the files are installed with the
// programs, so that help works in a new user's empty directory too: a file of that name (any case)
// in the current directory comes first, so a user's own copy wins; then the directory of the
// running program (the build tree keeps them beside the binaries); then the installation's data
// directory, PREFIX/share/korvalin beside PREFIX/bin.

#include <optional>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace korv {

class Machine;

struct HelpPlaces {
  std::string programDirectory;  // where the running program is; empty for none
  std::string dataDirectory;     // the installation's data directory; empty for none
};

// The places for a program in `programDirectory`: the directory itself, and ../share/korvalin.
HelpPlaces helpPlacesFor(const std::string& programDirectory);
// The places of the program the machine runs (its program directory; none when it has none).
HelpPlaces helpPlacesOf(const Machine& machine);

// The host path of the data file `name` (a plain DOS file name), or nothing when none of the
// places has it.
std::optional<std::string> findHelpFile(const Machine& machine, std::string_view name, const HelpPlaces& places);
std::optional<std::string> findHelpFile(const Machine& machine, std::string_view name);

enum class ScreenFileRead { Loaded, Missing, Short };

// Copies the first 4000 bytes of the screen file at `hostPath` into `video`. A file that cannot
// be opened is Missing and leaves `video` alone; a shorter one is Short and leaves it alone too
// (the caller reports it as a read error).
[[nodiscard]] ScreenFileRead readScreenFile(const std::string& hostPath, VideoMemory& video);

}  // namespace korv
