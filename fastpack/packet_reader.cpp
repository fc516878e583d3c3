/*
 * Splits a packet into parts as a stream, so a menu of any length passes through in pieces. A
 * caller checks the opening separator once, then alternates readScreenId and copyMenu. Since
 * copyMenu also eats the separator of the part that follows, readSeparator must not be called
 * again between parts.
 */
#include "fastpack/packet_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace korv::fastpack {

bool PacketReader::readSeparator() {
  std::array<uint8_t, kSeparatorLength> bytes{};
  if (!input_.readExact(bytes.data(), bytes.size())) return false;
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == kSeparatorByte; });
}

bool PacketReader::readScreenId(std::string& screenId) {
  std::array<uint8_t, 12> bytes{};
  if (!input_.readExact(bytes.data(), bytes.size())) return false;
  screenId.assign(bytes.begin(), bytes.end());
  return true;
}

void PacketReader::flushBraces(const Writer& write) {
  static constexpr std::array<uint8_t, kSeparatorLength> kBraces = [] {
    std::array<uint8_t, kSeparatorLength> b{};
    b.fill(kSeparatorByte);
    return b;
  }();
  // The run may have begun in a chunk that is already consumed, so its braces are written from a
  // constant; at most 19 are pending here, which fits the array.
  if (pendingBraces_ > 0) write({kBraces.data(), pendingBraces_});
  pendingBraces_ = 0;
}

PartEnd PacketReader::copyMenu(const Writer& write) {
  pendingBraces_ = 0;
  for (;;) {
    auto chunk = input_.peek();
    if (chunk.empty()) {
      pendingBraces_ = 0;  // a run cut off by the end of the packet is not written
      return PartEnd::endOfPacket;
    }
    size_t i = 0;
    while (i < chunk.size()) {
      if (chunk[i] == kSeparatorByte) {
        ++i;
        if (++pendingBraces_ == kSeparatorLength) {
          // Consumes only up to the twentieth brace, so that the next readScreenId starts right
          // behind it, even in the middle of a chunk.
          input_.consume(i);
          pendingBraces_ = 0;
          return PartEnd::separator;
        }
        continue;
      }
      // Another byte ends a short run: the run was menu text.
      flushBraces(write);
      const void* brace = std::memchr(chunk.data() + i, kSeparatorByte, chunk.size() - i);
      size_t stop = brace ? static_cast<size_t>(static_cast<const uint8_t*>(brace) - chunk.data())
                          : chunk.size();
      write(chunk.subspan(i, stop - i));
      i = stop;
    }
    input_.consume(chunk.size());
  }
}

}  // namespace korv::fastpack
