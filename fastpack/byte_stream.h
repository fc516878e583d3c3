#pragma once
// Buffered byte input: the packet and menu files are read through a large buffer, never a system
// call per byte, and in constant memory whatever their size.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

namespace korv::fastpack {

// Where the bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; 0 at the end (or on an error, which error() then reports).
  virtual size_t read(uint8_t* data, size_t size) = 0;
  virtual bool error() const { return false; }
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  explicit MemorySource(std::string_view text)
      : bytes_(reinterpret_cast<const uint8_t*>(text.data()), text.size()) {}
  size_t read(uint8_t* data, size_t size) override;

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// Reads an open stdio file; does not own it.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  size_t read(uint8_t* data, size_t size) override;
  bool error() const override;

 private:
  std::FILE* file_;
};

// A read buffer over a source.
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
