/*
 * Turns an entry's port and bit-rate texts into numbers, with 0 for text that selects nothing.
 */
#include "dialing/dial_settings.h"

namespace korv {

int dialComPort(std::string_view comPort) {
  if (comPort.empty() || comPort[0] < '1' || comPort[0] > '4') return 0;
  return comPort[0] - '0';
}

uint32_t dialBaud(std::string_view baud) {
  size_t i = 0;
  while (i < baud.size() && baud[i] == ' ') ++i;
  if (i == baud.size()) return 0;
  uint64_t value = 0;
  for (; i < baud.size(); ++i) {
    char c = baud[i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Tested after each digit, so the 64-bit value cannot wrap however long the text is.
    if (value > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace korv
