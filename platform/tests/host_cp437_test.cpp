// The PC character set as Unicode: every byte has its own glyph and comes back from it.
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"

namespace korv {
namespace {

TEST(HostCp437, EveryByteHasItsOwnGlyphAndRoundTrips) {
  std::set<char32_t> seen;
  for (int c = 0; c < 256; ++c) {
    char32_t cp = cp437ToUnicode(static_cast<uint8_t>(c));
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << c << " shares its glyph";
    auto back = unicodeToCp437(cp);
    ASSERT_TRUE(back.has_value()) << "byte " << c;
    EXPECT_EQ(*back, c);
  }
}

TEST(HostCp437, KnownGlyphs) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  } cases[] = {
      {0x01, "☺"}, {0x03, "♥"}, {0x0D, "♪"}, {0x1B, "←"}, {0x41, "A"}, {0x7F, "⌂"}, {0x81, "ü"},
      {0x9B, "¢"}, {0xB0, "░"}, {0xB3, "│"}, {0xC4, "─"}, {0xC9, "╔"}, {0xDB, "█"}, {0xE1, "ß"},
      {0xE3, "π"}, {0xF9, "∙"}, {0xFB, "√"}, {0xFE, "■"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
  }
  EXPECT_EQ(cp437ToUtf8(std::string("a\0b", 3)), "a b");  // NUL shows as a blank
  EXPECT_FALSE(unicodeToCp437(U'€').has_value());
  EXPECT_EQ(unicodeToCp437(U'µ'), 0xE6);
  EXPECT_EQ(unicodeToCp437(U'μ'), 0xE6);  // Greek mu, typed for the micro sign
}

}  // namespace
}  // namespace korv
