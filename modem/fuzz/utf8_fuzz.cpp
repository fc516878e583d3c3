// A UTF-8 board's bytes through the modem's translation: cut anywhere between two reads it gives
// the same text as read whole; it never makes a character longer, and it never makes a control
// code the terminal acts on (an escape, a line end, a Zmodem or Avatar byte) that the board did not
// send as that very byte. The glyphs CP437 keeps at other control codes (the pilcrow at 20) pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "modem/modem_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t cut = data[0] % size;
  const uint8_t* bytes = data + 1;
  size_t n = size - 1;
  std::string whole, parts;
  korv::Utf8ToCp437{}.decode(bytes, n, whole);
  korv::Utf8ToCp437 split;
  split.decode(bytes, cut > n ? n : cut, parts);
  split.decode(bytes + (cut > n ? n : cut), n - (cut > n ? n : cut), parts);
  // A sequence cut off at the end is still waiting in both decoders, so the texts agree.
  if (whole != parts) __builtin_trap();
  if (whole.size() > n) __builtin_trap();
  constexpr std::string_view actedOn("\x00\x07\x08\x09\x0a\x0c\x0d\x16\x18\x19\x1a\x1b", 12);
  for (char c : actedOn) {
    size_t sent = std::count(bytes, bytes + n, static_cast<uint8_t>(c));
    if (static_cast<size_t>(std::count(whole.begin(), whole.end(), c)) > sent) __builtin_trap();
  }
  std::string back;
  for (unsigned char c : whole) korv::appendCp437AsUtf8(c, back);
  return 0;
}
