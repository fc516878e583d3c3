/*
 * Checks both character maps over all 256 byte values, those that change against expected tables
 * and the others for coming back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/character_maps.h"

namespace korv {
namespace {

TEST(WriteAsciiTest, TypedCharactersBecomeGraphicOnes) {
  // Typed character, then the one sent, for every entry of the map.
  const std::string typed = "!#&*+-./24:;<=>?@ABCEJLNORTUY[\\]^`acdefinortuy{|}~";
  const uint8_t sent[] = {0xAD, 0xDB, 0xDF, 0xDC, 0xF1, 0xC4, 0xF9, 0xC9, 0xAB, 0xAC, 0xEF, 0xFE, 0xAE,
                          0xCD, 0xAF, 0xA8, 0xFD, 0x8E, 0xE1, 0x80, 0x90, 0xF5, 0x9C, 0xA5, 0xEA, 0x9E,
                          0xE7, 0xE6, 0x9D, 0xA9, 0xBB, 0xAA, 0xCA, 0xBE, 0x85, 0x87, 0xEB, 0x8A, 0x9F,
                          0x8D, 0xA4, 0x95, 0xE2, 0xC5, 0x97, 0x98, 0xB9, 0xBA, 0xCC, 0xC8};
  // Stops the test on a length mismatch, since the loop below indexes both lists together and
  // would read past the shorter one.
  ASSERT_EQ(typed.size(), sizeof sent);
  for (size_t i = 0; i < typed.size(); ++i)
    EXPECT_EQ(writeAsciiMap(static_cast<uint8_t>(typed[i])), sent[i]) << typed[i];
  // Everything else goes out unchanged, and nothing from 128 up is ever mapped.
  for (int c = 0; c < 256; ++c) {
    if (c < 128 && typed.find(static_cast<char>(c)) != std::string::npos) continue;
    EXPECT_EQ(writeAsciiMap(static_cast<uint8_t>(c)), c) << c;
  }
}

TEST(DecodeAsciiTest, GraphicCharactersBecomePlainOnes) {
  // Entry i belongs to byte 128 + i. The two escaped bytes stand at 43 and 44, so 0xAB and 0xAC
  // must decode to themselves.
  const std::string expected =
      "CueaaaaceeeiiiAAELAooouuyOUcLYRfaiounNao?[]\xAB\xAC!<>   |{{{\\i{|i~~`]"
      "L+T}-t}}L/^T}=t^^Tn^L//tt][@*||*aBrnEouTooOdooEn=+><|J-=o../n2: ";
  ASSERT_EQ(expected.size(), 128u);
  for (int c = 128; c < 256; ++c)
    EXPECT_EQ(decodeAsciiMap(static_cast<uint8_t>(c)), static_cast<uint8_t>(expected[c - 128])) << c;
  EXPECT_EQ(decodeAsciiMap(0x82), 'e');
  // 0xC4 is 196, so this is entry 68 of the string; naming the pair outright would show up a table
  // shifted by a place.
  EXPECT_EQ(decodeAsciiMap(0xC4), '-');
  EXPECT_EQ(decodeAsciiMap(0xDB), '@');
  for (int c = 0; c < 128; ++c) EXPECT_EQ(decodeAsciiMap(static_cast<uint8_t>(c)), c);
}

}  // namespace
}  // namespace korv
