#pragma once
// How an entry's optional port and bit-rate fields are taken, by the dialer and by the editor.

#include <cstdint>
#include <string_view>

namespace korv {

// The port an entry selects when it is dialled: 1 to 4 from the field's first character, or 0
// (keep the port in use) for anything else, an empty field and "0" included.
[[nodiscard]] int dialComPort(std::string_view comPort);

// The bit rate an entry selects: the field as a decimal number after leading blanks, or 0 (keep
// the rate in use) when it is 0 or not a number (any other character anywhere, a trailing blank
// too, no digits, or a value past 32 bits).
[[nodiscard]] uint32_t dialBaud(std::string_view baud);

// The editor shows an empty or exactly "0" port or bit rate as "Current".
[[nodiscard]] inline bool showsAsCurrent(std::string_view value) { return value.empty() || value == "0"; }

}  // namespace korv
