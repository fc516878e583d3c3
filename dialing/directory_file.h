#pragma once
// DIALING.DIR in the machine's current directory: reading it into the 300 entries and writing it
// back whole. Only the directory editor writes the file; the terminal reads entries through
// directory_format.h.

#include "dialing/dial_entry.h"

namespace korv {

class Machine;

inline constexpr const char* kDirectoryFileName = "DIALING.DIR";

enum class DirectoryRead { ok, missing };

// Fills all 300 entries from the file, each line cut to its field's maximum (lines the file
// lacks read as empty). `missing` leaves `directory` untouched. A read error after opening ends
// the program with a run-time error report.
[[nodiscard]] DirectoryRead readDirectory(Machine& machine, Directory& directory);

// Writes all 300 entries as a new DIALING.DIR. The new file is written beside the old one,
// flushed and then renamed over it, so an interrupted write leaves the old directory whole.
// A failure ends the program with a run-time error report; the old file is then unchanged.
void writeDirectory(Machine& machine, const Directory& directory);

}  // namespace korv
