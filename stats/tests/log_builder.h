#pragma once
// Builds session logs line by line in the terminal's log layout, for the tests.

#include <cstdio>
#include <string>
#include <string_view>

namespace korv::stats::testing {

// One log line: month and day, hour and minute, each two columns padded with a space, the
// message, CR LF.
inline std::string logLine(std::string_view message, int month = 3, int day = 5, int hour = 9,
                           int minute = 7) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%2d-%2d  %2d:%2d  ", month, day, hour, minute);
  return stamp + std::string(message) + "\r\n";
}

inline std::string connected(int entry, std::string_view number = "555-1234") {
  return logLine("Connected to #" + std::to_string(entry) + ". (" + std::string(number) + ")");
}

// The drop line as the status refresh writes it: each field two characters, padded with a space.
inline std::string dropped(int hours, int minutes, int seconds) {
  char time[32];
  std::snprintf(time, sizeof time, "%2d:%2d:%2d", hours, minutes, seconds);
  return logLine(std::string("Carrier dropped after ") + time);
}

}  // namespace korv::stats::testing
