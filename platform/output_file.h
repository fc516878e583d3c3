#pragma once
// The one way the programs write files: every write checked, and the outcome handed back as a
// result that the caller turns into its own run-time error or message (each program has its own
// rule for that; none of them is this file's business).
//
// A whole file that must never be seen half written (SCRIPTS.CFG, DIALING.DIR, the phone book)
// is replaced with replaceFile: the contents go to a new file beside it, which is flushed to the
// disk and then renamed over the old one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace korv {

// How a file operation went: `error` is the system's error number of the failure, 0 when it
// went well; `message` says what failed and why, for a report.
struct [[nodiscard]] FileResult {
  int error = 0;
  std::string message;
  bool ok() const { return error == 0; }
  explicit operator bool() const { return ok(); }
};

// The DOS error number for a failed call's error: 2 not found, 3 path not found, 4 too many open
// files, 5 access denied; anything else is `fallback` (100 for reads, 101 for writes).
[[nodiscard]] int dosErrorOf(int errorNumber, int fallback);

enum class OpenMode {
  create,       // a new, empty file in place of an old one of that name
  createFresh,  // the same, but an old file or link is removed first, so nothing is ever
                // written through a link that someone else left behind
  append,       // added at the end, the file created when missing; every write lands at the end
};

// A file being written. Writes are gathered in a buffer and handed to the system when it fills,
// at flush() and at close(); a failure of any of them is reported by the call that met it.
class OutputFile {
 public:
  static constexpr size_t kBufferSize = 65536;

  OutputFile() = default;
  // Closes without checking: after an error report has ended the program, unwinding must not
  // report again. A caller that cares calls close().
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;

  // Closes a file open before (unchecked). `permissions` apply to a file created (less the umask).
  FileResult open(const std::string& hostPath, OpenMode mode, mode_t permissions = 0666);
  bool isOpen() const { return fd_ >= 0; }
  FileResult write(std::string_view bytes);
  FileResult write(std::span<const uint8_t> bytes) {
    return write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  // Hands what is buffered to the system (not to the disk: replaceFile does that).
  FileResult flush();
  // Flushes and moves back to the start: the next writes overwrite the file from there.
  FileResult rewind();
  // Flushes and closes; the file is closed whatever the result.
  FileResult close();

 private:
  FileResult failure(const char* what, int error) const;
  FileResult writeOut(const char* data, size_t size);

  int fd_ = -1;
  std::string path_;
  std::string buffer_;
};

// Replaces the file at `hostPath` whole by `contents`, or leaves it untouched: see the top. A new
// file takes the old one's permissions (0644 when there was none).
FileResult replaceFile(const std::string& hostPath, std::string_view contents);

}  // namespace korv
