#pragma once
// The small text files of a run (CONTROL.DAT, DOOR.ID, TAGLINES.TXT) read line by line: CR LF, a
// lone LF or a lone CR ends a line, a last line without an end counts, a Ctrl-Z ends the file, and
// every line is cut to 255 characters. CONTROL.DAT is read afresh for every message shown, so one
// reader serves the whole run: its buffer is allocated once, and a reading costs an open, the
// reads the text needs and a close, nothing more.

#include <cstddef>
#include <memory>
#include <string>

namespace korv::qwk {

class TextFileLines {
 public:
  TextFileLines() = default;
  ~TextFileLines() { close(); }
  TextFileLines(const TextFileLines&) = delete;
  TextFileLines& operator=(const TextFileLines&) = delete;

  // False when the file cannot be read (missing, not permitted, a directory); nothing is open then.
  [[nodiscard]] bool open(const std::string& hostPath);
  // The next line; false at the end of the text. A read error ends the text.
  bool next(std::string& line);
  void close();

  static constexpr size_t kBufferSize = 65536;

 private:
  bool fill();
  bool atText();

  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  size_t pos_ = 0, end_ = 0;
  bool pendingCr_ = false;  // a CR ended the last buffer: an LF starting the next one belongs to it
  bool ended_ = false;
};

}  // namespace korv::qwk
