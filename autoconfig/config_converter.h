#pragma once
// Bringing an older SCRIPTS.CFG to the current layout.
//
// Older files are told apart by their length: fewer than 70 lines is the layout with three
// trigger words per script, 70 to 109 lines the one with five, 110 or more is current. A
// conversion keeps the scripts, macros, log name, port and bit rate line by line and writes the
// rest as fixed values. It leaves one empty line between the log name and the port, which the
// settings reader passes over (the port is a number line), and sets the dialing time-out to 0,
// the blanker to 35 seconds and a dialing prefix with a trailing space: files converted this way
// have always looked so, and they load as users know them.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "config/settings_reader.h"

namespace korv {

enum class ConfigLayout { ThreeTriggerWords, FiveTriggerWords, Current };

ConfigLayout layoutForLineCount(size_t lineCount);

// Counts the lines; nothing when `stop` says so (it is asked once a line).
std::optional<size_t> countLines(TextLines& lines, const std::function<bool()>& stop);

// The converted lines (each ended by CR LF) for an older file read from its first line; lines
// beyond those used are not read. Nothing when `stop` says so (asked once a line).
std::optional<std::string> convertConfig(TextLines& old, ConfigLayout layout,
                                         const std::function<bool()>& stop);

}  // namespace korv
