/*
 * Turns an entry, typed freely or given as a strict number, into the text the scanner looks for in
 * the log.
 */
#include "stats/entry_pattern.h"

#include "stats/connect_time_scanner.h"

namespace korv::stats {

std::string entryDigits(std::string_view typed) {
  std::string digits;
  for (char c : typed) {
    if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits.push_back(c);
  }
  return digits;
}

std::optional<int32_t> parseEntryArgument(std::string_view argument) {
  size_t i = 0;
  while (i < argument.size() && argument[i] == ' ') ++i;
  bool negative = false;
  if (i < argument.size() && (argument[i] == '+' || argument[i] == '-')) {
    negative = argument[i] == '-';
    ++i;
  }
  if (i == argument.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < argument.size(); ++i) {
    char c = argument[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked at each digit, so a long argument cannot overflow the 64-bit value. 2147483648
    // itself still passes here, because a minus sign brings it back into range.
    if (value > INT64_C(2147483648)) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string connectionPattern(std::string_view digits) {
  std::string pattern(kConnectedText);
  pattern += digits;
  return pattern;
}

}  // namespace korv::stats
