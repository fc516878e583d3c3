#pragma once
// The texts of the status line and of the carrier log line, kept apart from the drawing so that
// their layout can be checked on its own.

#include <cstdint>
#include <string>

#include "platform/timer.h"

namespace korv {

// The time of day on the 12-hour clock: "12:05:09 AM", "1:00:00 PM".
[[nodiscard]] std::string clockText(const DosTime& time);
// Online seconds from ticks: the tick rate is taken as 18.2, rounded to the nearest second.
[[nodiscard]] uint32_t onlineSeconds(uint32_t onlineTicks);
// The online time of the status line: hours unpadded, "1:02:05".
[[nodiscard]] std::string onlineTimeText(uint32_t onlineTicks);
// The online time of the log line: each field right-aligned in two columns with spaces, " 1: 2: 5".
[[nodiscard]] std::string droppedTimeText(uint32_t onlineTicks);

// Port settings of columns 17-33: "COM 1  2400 N81  ". Parity codes 0-4 are None, Even, Odd,
// Space, Mark (memory order). A port number of more than one digit is shown whole and moves the
// rest of the row to the right: "COM 12  2400 N81  ".
[[nodiscard]] std::string portSettingsText(int port, unsigned baudRate, int parity, bool twoStopBits);

}  // namespace korv
