#include "qwk/qwk_header.h"

namespace korv::qwk {

namespace {

// Boards pad fields with NUL bytes as often as with blanks; both read as blanks.
std::string field(std::span<const uint8_t, kBlockSize> block, size_t offset, size_t size) {
  std::string text(reinterpret_cast<const char*>(block.data()) + offset, size);
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return text;
}

// A field of two blanks is a board that left it unfilled: conference 0. Any other pair of bytes
// is the number, so 32 (a blank and a zero byte) stays 32.
uint16_t conferenceOf(uint8_t low, uint8_t high) {
  if (low == ' ' && high == ' ') return 0;
  return static_cast<uint16_t>(low | (high << 8));
}

}  // namespace

QwkHeader parseQwkHeader(std::span<const uint8_t, kBlockSize> block) {
  QwkHeader h;
  h.status = block[0];
  h.number = field(block, 1, 7);
  h.date = field(block, 8, 8);
  h.time = field(block, 16, 5);
  h.to = field(block, 21, 25);
  h.from = field(block, 46, 25);
  h.subject = field(block, 71, 25);
  h.reference = field(block, 108, 8);
  h.blocks = field(block, 116, 6);
  h.conference = conferenceOf(block[123], block[124]);
  return h;
}

uint32_t blockCountOf(std::string_view text) {
  uint32_t value = 0;
  for (char c : text.substr(0, 6)) {
    if (c >= '0' && c <= '9') value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

uint32_t textBlocksOf(const QwkHeader& header) {
  uint32_t count = blockCountOf(header.blocks);
  return count == 0 ? 0 : count - 1;
}

std::string_view trimRight(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace korv::qwk
