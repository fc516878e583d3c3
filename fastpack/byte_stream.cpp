/*
 * Serves bytes from a source through one reused buffer, refilled only when consume has used up all
 * of it.
 */
#include "fastpack/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace korv::fastpack {

// A size of 0 becomes 1, because an empty buffer would make every peek look like the end.
BufferedInput::BufferedInput(ByteSource& source, size_t bufferSize)
    : source_(source), buffer_(std::max<size_t>(bufferSize, 1)) {}

std::span<const uint8_t> BufferedInput::peek() {
  if (pos_ == end_) {
    pos_ = 0;
    end_ = source_.read(reinterpret_cast<char*>(buffer_.data()), buffer_.size());
  }
  return {buffer_.data() + pos_, end_ - pos_};
}

bool BufferedInput::readExact(uint8_t* data, size_t size) {
  while (size > 0) {
    auto chunk = peek();
    if (chunk.empty()) return false;
    size_t take = std::min(size, chunk.size());
    std::memcpy(data, chunk.data(), take);
    consume(take);
    data += take;
    size -= take;
  }
  return true;
}

}  // namespace korv::fastpack
