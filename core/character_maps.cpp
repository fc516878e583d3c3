/*
 * Translates single characters by table lookup, one table for each direction. The table for typed
 * characters is built at compile time from a short list of pairs, while the one for received
 * characters is written out in full for the upper half of the set. Both functions keep no state
 * and pass the half they do not cover through unchanged.
 */
#include "core/character_maps.h"

#include <array>
#include <string_view>

namespace korv {

namespace {

struct Pair {
  uint8_t typed, sent;
};

constexpr Pair kWriteAscii[] = {
    {'!', 0xAD}, {'#', 0xDB}, {'&', 0xDF}, {'*', 0xDC}, {'+', 0xF1}, {'-', 0xC4}, {'.', 0xF9},
    {'/', 0xC9}, {'2', 0xAB}, {'4', 0xAC}, {':', 0xEF}, {';', 0xFE}, {'<', 0xAE}, {'=', 0xCD},
    {'>', 0xAF}, {'?', 0xA8}, {'@', 0xFD}, {'A', 0x8E}, {'B', 0xE1}, {'C', 0x80}, {'E', 0x90},
    {'J', 0xF5}, {'L', 0x9C}, {'N', 0xA5}, {'O', 0xEA}, {'R', 0x9E}, {'T', 0xE7}, {'U', 0xE6},
    {'Y', 0x9D}, {'[', 0xA9}, {'\\', 0xBB}, {']', 0xAA}, {'^', 0xCA}, {'`', 0xBE}, {'a', 0x85},
    {'c', 0x87}, {'d', 0xEB}, {'e', 0x8A}, {'f', 0x9F}, {'i', 0x8D}, {'n', 0xA4}, {'o', 0x95},
    {'r', 0xE2}, {'t', 0xC5}, {'u', 0x97}, {'y', 0x98}, {'{', 0xB9}, {'|', 0xBA}, {'}', 0xCC},
    {'~', 0xC8},
};

constexpr std::array<uint8_t, 128> buildWriteAscii() {
  std::array<uint8_t, 128> table{};
  for (int c = 0; c < 128; ++c) table[c] = static_cast<uint8_t>(c);
  // Characters without a pair keep the identity value set above, so this loop must come second.
  for (const Pair& p : kWriteAscii) table[p.typed] = p.sent;
  return table;
}

constexpr std::array<uint8_t, 128> kWriteTable = buildWriteAscii();

// Replacements for 80h to FFh, eight a row. AB and AC (the fractions) have no plain look-alike and
// stay as they are. FF, the non-breaking space, becomes a space.
constexpr std::string_view kDecodeRows =
    "Cueaaaac"
    "eeeiiiAA"
    "ELAooouu"
    "yOUcLYRf"
    "aiounNao"
    "?[]\xAB\xAC!<>"
    "   |{{{\\"
    "i{|i~~`]"
    "L+T}-t}}"
    "L/^T}=t^"
    "^Tn^L//t"
    "t][@*||*"
    "aBrnEouT"
    "ooOdooEn"
    "=+><|J-="
    "o../n2: ";

static_assert(kDecodeRows.size() == 128);

}  // namespace

uint8_t writeAsciiMap(uint8_t typed) { return typed < 128 ? kWriteTable[typed] : typed; }

uint8_t decodeAsciiMap(uint8_t received) {
  // For example, E1h is index 97, the second character of the thirteenth row, and becomes B.
  return received < 128 ? received : static_cast<uint8_t>(kDecodeRows[received - 128]);
}

}  // namespace korv
