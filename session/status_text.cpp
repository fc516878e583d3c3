/*
 * Formats the clock, the online time and the port settings as text; both online time layouts take
 * their seconds from onlineSeconds, so they agree.
 */
#include "session/status_text.h"

#include <cmath>
#include <cstdio>

namespace korv {

std::string clockText(const DosTime& time) {
  int hour = time.hour % 12;
  // Hours 0 and 12 both leave 0 and are shown as 12.
  if (hour == 0) hour = 12;
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour, time.minute, time.second,
                time.hour < 12 ? "AM" : "PM");
  return text;
}

uint32_t onlineSeconds(uint32_t onlineTicks) {
  return static_cast<uint32_t>(std::lround(onlineTicks / 18.2));
}

std::string onlineTimeText(uint32_t onlineTicks) {
  uint32_t seconds = onlineSeconds(onlineTicks);
  char text[24];
  std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds % 3600 / 60, seconds % 60);
  return text;
}

std::string droppedTimeText(uint32_t onlineTicks) {
  uint32_t seconds = onlineSeconds(onlineTicks);
  char text[24];
  std::snprintf(text, sizeof text, "%2u:%2u:%2u", seconds / 3600, seconds % 3600 / 60, seconds % 60);
  return text;
}

std::string portSettingsText(int port, unsigned baudRate, int parity, bool twoStopBits) {
  static constexpr char kParityLetters[] = "NEOSM";
  char letter = parity >= 0 && parity <= 4 ? kParityLetters[parity] : 'N';
  // Parity code 0 goes with 8 data bits, the others with 7: N81, but E71.
  char dataBits = parity == 0 ? '8' : '7';
  // The remainder keeps the rate within its six columns, so even an 11-character port number gives
  // 27 characters.
  char text[40];
  // The port number whole: a wrong one (12) must read as what it is, not as a port that exists.
  std::snprintf(text, sizeof text, "COM %d%6u %c%c%c  ", port, baudRate % 1000000, letter, dataBits,
                twoStopBits ? '2' : '1');
  return text;
}

}  // namespace korv
