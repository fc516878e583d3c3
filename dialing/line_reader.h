#pragma once
// Reading DIALING.DIR line by line, the one reader that the terminal and the editor share.
//
// A line ends at CR LF, a lone LF or a lone CR, and a last line without an ending is still a
// line, so files written by other editors read as well as the CR LF files we write (the same
// endings the platform's text reader accepts).
//
// Each read keeps at most a given number of characters of the line and skips the rest, so a
// damaged or foreign file never makes a line grow without bound: the editor keeps each field's
// maximum, the terminal keeps a whole line up to 255 characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace korv {

// Bytes read in order: a file, or bytes in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `size` bytes of `buffer`; returns how many, 0 at the end of the data.
  virtual size_t read(char* buffer, size_t size) = 0;
};

// Bytes held in memory (tests, fuzzing, and a file already read whole).
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  size_t read(char* buffer, size_t size) override;

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

class LineReader {
 public:
  explicit LineReader(ByteSource& source) : source_(source) {}

  // Reads the next line into `line`, keeping at most `maxKeep` characters. Returns false (and
  // leaves `line` empty) when the data has ended before the line began.
  [[nodiscard]] bool readLine(std::string& line, size_t maxKeep);
  // Passes over the next line; false at the end of the data.
  bool skipLine();

 private:
  bool fill();

  ByteSource& source_;
  char buffer_[4096];
  size_t begin_ = 0, end_ = 0;
  bool ended_ = false;
  bool skipLf_ = false;  // the last line ended with CR: a LF right after it is part of that ending
};

}  // namespace korv
