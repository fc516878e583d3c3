#pragma once
// The two character maps of the terminal: Write-Ascii turns typed plain characters into graphic
// characters of the PC set before they are sent; Decode-Ascii turns received graphic characters
// (128 and up) into plain look-alikes for users whose screens cannot show them.

#include <cstdint>

namespace korv {

// The character sent for a typed one while Write-Ascii is on; 128 and up are never changed.
[[nodiscard]] uint8_t writeAsciiMap(uint8_t typed);
// The plain character shown for a received one while Decode-Ascii is on; below 128 unchanged.
[[nodiscard]] uint8_t decodeAsciiMap(uint8_t received);

}  // namespace korv
