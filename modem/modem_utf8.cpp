#include "modem/modem_utf8.h"

#include <optional>

#include "platform/cp437.h"

namespace korv {
namespace {

// Control codes that the terminal interprets, so their glyphs never come from a board's text.
bool actedOn(uint8_t byte) {
  switch (byte) {
    case 0x00: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0C: case 0x0D:
    case 0x16: case 0x18: case 0x19: case 0x1A: case 0x1B:
      return true;
    default:
      return false;
  }
}

uint8_t cp437Of(char32_t cp) {
  std::optional<uint8_t> byte = unicodeToCp437(cp);
  if (!byte || actedOn(*byte)) return Utf8ToCp437::kPlaceholder;
  return *byte;
}

}  // namespace

void Utf8ToCp437::finish(std::string& out) {
  bool valid = codePoint_ >= lowest_ && codePoint_ <= 0x10FFFF && (codePoint_ < 0xD800 || codePoint_ > 0xDFFF);
  out.push_back(static_cast<char>(valid ? cp437Of(codePoint_) : kPlaceholder));
}

void Utf8ToCp437::decode(const uint8_t* bytes, size_t size, std::string& out) {
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = bytes[i];
    if (needed_ > 0) {
      if ((b & 0xC0) == 0x80) {
        codePoint_ = (codePoint_ << 6) | (b & 0x3F);
        if (--needed_ == 0) finish(out);
        continue;
      }
      // A sequence cut short: it counts as one bad character, and this byte starts afresh.
      needed_ = 0;
      out.push_back(static_cast<char>(kPlaceholder));
    }
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else if (b >= 0xC2 && b <= 0xDF) {
      codePoint_ = b & 0x1F, needed_ = 1, lowest_ = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      codePoint_ = b & 0x0F, needed_ = 2, lowest_ = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      codePoint_ = b & 0x07, needed_ = 3, lowest_ = 0x10000;
    } else {
      out.push_back(static_cast<char>(kPlaceholder));  // a stray continuation or an impossible lead
    }
  }
}

void appendCp437AsUtf8(uint8_t byte, std::string& out) {
  if (byte < 0x80) {
    out.push_back(static_cast<char>(byte));
  } else {
    appendUtf8(out, cp437ToUnicode(byte));
  }
}

}  // namespace korv
