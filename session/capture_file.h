#pragma once
// The open capture file: received text written as it is shown. Opening and closing it from the
// keyboard belong to the capture feature; the terminal only guarantees that whatever was captured
// reaches the disk at every end of the program, so the shutdown handler closes it.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace korv {

class Machine;

class CaptureFile {
 public:
  explicit CaptureFile(Machine& machine) : machine_(machine) {}
  ~CaptureFile() { close(); }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  // Opens a host path for appending; false when it cannot be opened.
  [[nodiscard]] bool open(const std::string& hostPath);
  bool isOpen() const { return file_ != nullptr; }
  // A failed write ends the program with a run-time error, as every unchecked file write does.
  void write(uint8_t c);
  void write(std::string_view text);
  // Flushes and closes; nothing when not open.
  void close();

 private:
  Machine& machine_;
  std::FILE* file_ = nullptr;
};

}  // namespace korv
