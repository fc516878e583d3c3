#pragma once
// One message header of MESSAGES.DAT: a 128-byte block of blank-filled text fields and a few
// binary bytes. Packets come from strangers, so every field is taken as it stands and no value
// in it is trusted (block counts and conference numbers may hold anything).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korv::qwk {

constexpr int kBlockSize = 128;
using Block = std::array<uint8_t, kBlockSize>;

// Byte that ends a text line in messages and replies.
constexpr uint8_t kLineEnd = 227;

struct QwkHeader {
  uint8_t status = ' ';
  std::string number;     // 7 characters, as stored
  std::string date;       // 8
  std::string time;       // 5
  std::string to;         // 25
  std::string from;       // 25
  std::string subject;    // 25
  std::string reference;  // 8
  std::string blocks;     // 6, decimal text with the header counted
  uint16_t conference = 0;
};

[[nodiscard]] QwkHeader parseQwkHeader(std::span<const uint8_t, kBlockSize> block);

// All the digits of the block field read together as one number; other characters are ignored.
// Six characters at most, so the value stays below a million.
[[nodiscard]] uint32_t blockCountOf(std::string_view field);

// The number of text blocks the header claims. A count of 0 (or a field without digits) would
// claim minus one text block; it is taken as a header without text so the reader always moves on.
[[nodiscard]] uint32_t textBlocksOf(const QwkHeader& header);

// The field without its trailing blanks.
[[nodiscard]] std::string_view trimRight(std::string_view text);

}  // namespace korv::qwk
