#include "setup/number_text.h"

namespace korv {

namespace {
int digitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}
}  // namespace

bool parseSettingNumber(std::string_view text, int32_t& value) {
  value = 0;
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  }
  if (at == text.size()) return false;
  int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const int digit = digitValue(text[at], base);
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    if (magnitude > (int64_t{1} << 32)) return false;
  }
  const int64_t result = negative ? -magnitude : magnitude;
  // A hexadecimal form may give the whole 32-bit pattern ("$FFFFFFFF" is -1).
  if (result > UINT32_MAX || result < INT32_MIN) return false;
  value = static_cast<int32_t>(static_cast<uint32_t>(result));
  return true;
}

}  // namespace korv
