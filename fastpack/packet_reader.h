#pragma once
// Reads a FastScreen packet: parts one after the other, each the separator (twenty "{"), a
// 12-character screen ID and the menu bytes up to the next separator or the end of the packet.
//
// The packet has no lengths, so the menu bytes are split from the next part by counting "{":
// a run of fewer than twenty is menu text and is copied whole; the twentieth "{" in a row ends the
// part (it is the next part's separator). A run still pending at the end of the packet is
// dropped. Packets come from strangers: nothing here reads outside the buffer or holds more than
// one buffer, whatever the packet holds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "fastpack/byte_stream.h"

namespace korv::fastpack {

inline constexpr uint8_t kSeparatorByte = '{';
inline constexpr size_t kSeparatorLength = 20;

enum class PartEnd {
  endOfPacket,  // the last part
  separator,    // another part follows (its ID comes next)
};

class PacketReader {
 public:
  explicit PacketReader(BufferedInput& input) : input_(input) {}

  // The packet's first twenty bytes are the separator. False when a byte differs or the packet
  // is shorter.
  [[nodiscard]] bool readSeparator();
  // The next part's 12-byte screen ID. False when the packet ends inside it.
  [[nodiscard]] bool readScreenId(std::string& screenId);
  // Gives the part's menu bytes to `write`, in pieces, up to the end of the part.
  using Writer = std::function<void(std::span<const uint8_t>)>;
  [[nodiscard]] PartEnd copyMenu(const Writer& write);
  // True when bytes are left after the last copied part.
  [[nodiscard]] bool hasMore() { return !input_.atEnd(); }

 private:
  void flushBraces(const Writer& write);

  BufferedInput& input_;
  size_t pendingBraces_ = 0;
};

}  // namespace korv::fastpack
