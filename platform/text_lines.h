#pragma once
// The one way the programs read files: bytes in order from a source, and text lines over them.
//
// A line ends at CR LF, a lone LF or a lone CR, and a last line without an ending is still a line,
// so files from other editors read as well as the CR LF files the programs write. Each read keeps
// at most a given number of characters and skips the rest of the line, so a damaged or foreign
// file never makes a line grow without bound.
//
// Ctrl-Z is the caller's choice: DOS editors left one at the end of a text file, so most formats
// end there (`CtrlZ::endsText`); a format that must read every byte (DIALING.DIR, whose fields an
// importer may fill with anything) takes it as an ordinary character (`CtrlZ::isText`).
//
// Reading is buffered: a file is read in large blocks, never with a system call per line or byte.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// Bytes read in order: a file, or bytes in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `size` bytes of `buffer`; returns how many, fewer only at the end of the data, 0
  // once it has ended (or after a failed read, which failed() then reports).
  virtual size_t read(char* buffer, size_t size) = 0;
  // True once a read has failed, as opposed to reaching the end.
  virtual bool failed() const { return false; }
};

// Bytes held in memory (tests, fuzzing, a file already read whole). Does not own them.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  size_t read(char* buffer, size_t size) override;

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

// A host file read in order, and for the binary formats at a chosen position. A large read goes
// straight into the caller's buffer; small reads (a 128-byte header, a few blocks of text) are
// served from a block read ahead, so reading a record at a time costs no system call per record.
class FileSource final : public ByteSource {
 public:
  FileSource() = default;
  ~FileSource() override { close(); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // False when the file cannot be opened for reading (missing, not permitted, a directory: one
  // opens on Linux but was no file on DOS); `errno` then says why. Closes a file opened before.
  [[nodiscard]] bool open(const std::string& hostPath);
  // The same without asking the system what the file is, for a reader that reads at once (a text
  // read afresh for every message shown): its first read fails on a directory. Each read then
  // makes one system call and may return fewer bytes before the end.
  [[nodiscard]] bool openToReadAtOnce(const std::string& hostPath);
  bool isOpen() const { return fd_ >= 0; }
  size_t read(char* buffer, size_t size) override;
  bool failed() const override { return failed_; }
  // Moves the read position; false (and failed() true) when the system refuses.
  [[nodiscard]] bool seek(uint64_t position);
  // The file's size; empty when the system cannot tell.
  [[nodiscard]] std::optional<uint64_t> size() const;
  void close();

  static constexpr size_t kReadAhead = 4096;

 private:
  size_t readFromSystem(char* buffer, size_t size);

  int fd_ = -1;
  bool regular_ = false;
  bool failed_ = false;
  std::unique_ptr<char[]> ahead_;  // made at the first small read
  size_t aheadPos_ = 0, aheadEnd_ = 0;
};

enum class CtrlZ { endsText, isText };

// Text lines over a byte source.
class TextLines {
 public:
  static constexpr size_t kDefaultBuffer = 65536;

  explicit TextLines(ByteSource& source, CtrlZ ctrlZ = CtrlZ::endsText, size_t bufferSize = kDefaultBuffer);
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;

  // Reads the next line into `line`, keeping at most `maxKeep` characters. Returns false (and
  // leaves `line` empty) when the text has ended before the line began.
  [[nodiscard]] bool readLine(std::string& line, size_t maxKeep = std::string::npos);
  // Passes over the next line; false at the end of the text.
  bool skipLine();
  // True when no line is left (the data ended, or a Ctrl-Z that ends the text is next).
  [[nodiscard]] bool atEnd();
  // Forgets what was buffered, to read the source afresh from where it now stands (a file opened
  // again); the buffer is kept, so a reader used for many files allocates once.
  void restart();
  // Reads the first block now; false when that read failed.
  [[nodiscard]] bool readAhead();

 private:
  bool fill();

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;  // not zeroed: readers are made often
  size_t bufferSize_;
  size_t pos_ = 0, end_ = 0;
  char stop_;                // the third byte a line stops at: Ctrl-Z, or LF again when it is text
  bool pendingCr_ = false;   // a CR ended the last line: a LF right after it belongs to that ending
  bool ended_ = false;
};

// A text file read line by line: a FileSource and its lines.
class TextFile {
 public:
  explicit TextFile(CtrlZ ctrlZ = CtrlZ::endsText, size_t bufferSize = TextLines::kDefaultBuffer)
      : lines_(file_, ctrlZ, bufferSize) {}

  // False when the file cannot be read (missing, not permitted, a directory); nothing is open then.
  [[nodiscard]] bool open(const std::string& hostPath);
  bool isOpen() const { return file_.isOpen(); }
  bool readLine(std::string& line, size_t maxKeep = std::string::npos) {
    return lines_.readLine(line, maxKeep);
  }
  bool eof() { return lines_.atEnd(); }
  // True when reading failed (as opposed to reaching the end).
  bool failed() const { return file_.failed(); }
  TextLines& lines() { return lines_; }
  void close() { file_.close(); }

 private:
  FileSource file_;
  TextLines lines_;
};

namespace detail {
struct MemoryLinesSource {
  MemorySource source;
};
}  // namespace detail

// Text lines over bytes in memory, which it does not own.
class MemoryLines : private detail::MemoryLinesSource, public TextLines {
 public:
  explicit MemoryLines(std::string_view bytes, CtrlZ ctrlZ = CtrlZ::endsText)
      : MemoryLinesSource{MemorySource(bytes)}, TextLines(source, ctrlZ, bufferFor(bytes)) {}

 private:
  // Memory needs no large buffer: enough for the text, at least one byte.
  static size_t bufferFor(std::string_view bytes) { return bytes.size() < kDefaultBuffer ? bytes.size() + 1 : kDefaultBuffer; }
};

// The lines of a text already in memory, as views into it: split at LF, a CR before the LF
// dropped, a last line without an end kept. For texts read whole, whose lines are used in place.
inline std::vector<std::string_view> lineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace korv
