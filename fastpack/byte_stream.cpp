#include "fastpack/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace korv::fastpack {

size_t MemorySource::read(uint8_t* data, size_t size) {
  size_t take = std::min(size, bytes_.size() - pos_);
  if (take > 0) std::memcpy(data, bytes_.data() + pos_, take);
  pos_ += take;
  return take;
}

size_t FileSource::read(uint8_t* data, size_t size) { return std::fread(data, 1, size, file_); }

bool FileSource::error() const { return std::ferror(file_) != 0; }

BufferedInput::BufferedInput(ByteSource& source, size_t bufferSize)
    : source_(source), buffer_(std::max<size_t>(bufferSize, 1)) {}

std::span<const uint8_t> BufferedInput::peek() {
  if (pos_ == end_) {
    pos_ = 0;
    end_ = source_.read(buffer_.data(), buffer_.size());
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
