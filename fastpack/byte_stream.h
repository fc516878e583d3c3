#pragma once
// Buffered byte input: the packet and menu files are read through a large buffer, never a system
// call per byte, and in constant memory whatever their size.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/text_lines.h"

namespace korv::fastpack {

// A read buffer over one of the platform's byte sources (a file, or bytes in memory).
class BufferedInput {
 public:
  explicit BufferedInput(ByteSource& source, size_t bufferSize = 65536);

  // The bytes buffered now; empty only at the end of the source.
  [[nodiscard]] std::span<const uint8_t> peek();
  void consume(size_t count) { pos_ += count; }
  // True when no byte is left.
  [[nodiscard]] bool atEnd() { return peek().empty(); }
  // Reads exactly `size` bytes into `data`; false when the source ends first (the bytes that
  // were there are consumed).
  [[nodiscard]] bool readExact(uint8_t* data, size_t size);

 private:
  ByteSource& source_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0, end_ = 0;
};

}  // namespace korv::fastpack
