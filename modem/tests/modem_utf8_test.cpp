// The UTF-8 boards' translation: what reaches the terminal for each kind of input, whichever way
// the stream is cut, and what a typed CP437 byte becomes.
#include "modem/modem_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace korv {
namespace {

// One decoder takes all the pieces, so a sequence split between two calls has to survive in its
// state. `step` must be above 0, or the loop never advances.
std::string decode(const std::string& in, size_t step) {
  Utf8ToCp437 d;
  std::string out;
  for (size_t i = 0; i < in.size(); i += step) {
    std::string part = in.substr(i, step);
    d.decode(reinterpret_cast<const uint8_t*>(part.data()), part.size(), out);
  }
  return out;
}

TEST(Utf8ToCp437, DecodesToTheGlyphsCp437Has) {
  // The count of question marks matters too: C0 AF gives two, one for each byte, but E0 80 AF, ED
  // A0 80 and F4 90 80 80 give one for the whole sequence.
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"ASCII and escapes untouched", "\x1b[1;33mHi\r\n", "\x1b[1;33mHi\r\n"},
      {"Latin letters", "\xC3\xBC\xC3\xA9\xC3\x85", "\x81\x82\x8F"},
      {"box drawing and blocks", "\xE2\x95\x94\xE2\x95\x90\xE2\x96\x88\xE2\x96\x91", "\xC9\xCD\xDB\xB0"},
      {"Greek and maths", "\xCE\xB1\xC3\x9F\xE2\x88\x9E", "\xE0\xE1\xEC"},
      {"smiley and heart in the control range", "\xE2\x98\xBA\xE2\x99\xA5", "\x01\x03"},
      {"arrow that shares escape's byte", "\xE2\x86\x90", "?"},
      {"up arrow that shares Zmodem's byte", "\xE2\x86\x91", "?"},
      {"character CP437 lacks", "\xE2\x82\xAC", "?"},
      {"four-byte character", "\xF0\x9F\x98\x80", "?"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"overlong three-byte", "\xE0\x80\xAF", "?"},
      {"surrogate", "\xED\xA0\x80", "?"},
      {"stray continuation", "a\x80z", "a?z"},
      {"sequence cut by ASCII", "\xC3z", "?z"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "?"},
      {"impossible lead byte", "\xFF\xFE", "??"},
  };
  for (const Case& c : cases) {
    // Steps of 1 and 2 cut inside the multi-byte sequences; 100 is longer than any case, so it
    // goes in whole.
    for (size_t step : {size_t{1}, size_t{2}, size_t{100}}) EXPECT_EQ(decode(c.in, step), c.out) << c.what;
  }
}

TEST(Utf8ToCp437, TypedCp437GoesAsUtf8) {
  struct Case {
    uint8_t byte;
    std::string out;
  } cases[] = {{'A', "A"}, {'\r', "\r"}, {0x1B, "\x1B"}, {0x81, "\xC3\xBC"}, {0xDB, "\xE2\x96\x88"}, {0xFF, "\xC2\xA0"}};
  for (const Case& c : cases) {
    std::string out;
    appendCp437AsUtf8(c.byte, out);
    // The braces make the byte an int, as gtest would otherwise print a character.
    EXPECT_EQ(out, c.out) << int{c.byte};
  }
  // Every byte of 80h and above comes back as itself.
  for (int b = 0x80; b < 0x100; ++b) {
    // The round trip also proves that no two of these bytes share a character: FFh goes out as C2
    // A0 and must return as FFh. `b` is an int because a uint8_t would wrap before reaching 100h.
    std::string utf8;
    appendCp437AsUtf8(static_cast<uint8_t>(b), utf8);
    EXPECT_EQ(decode(utf8, 100), std::string(1, static_cast<char>(b))) << b;
  }
}

}  // namespace
}  // namespace korv
