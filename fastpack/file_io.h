#pragma once
// The packet program's file operations. Its work files and the files it writes are not checked
// one by one: a failure ends the program through the machine's run-time error path with the DOS
// error number (2 not found, 3 path not found, 5 access denied, 100 read, 101 write), and the work
// files written so far are left for the user to see.

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace korv::fastpack {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

inline constexpr int kDosReadError = 100;
inline constexpr int kDosWriteError = 101;

// The DOS error number for the current errno of a failed open.
[[nodiscard]] int dosErrorForOpen(int errorNumber);

class FileIo {
 public:
  explicit FileIo(Machine& machine) : machine_(machine) {}

  std::string path(std::string_view dosName) const { return machine_.files().resolve(dosName); }
  bool exists(std::string_view dosName) const { return machine_.files().exists(dosName); }

  // Opens for reading; null when the file does not open (a directory does not open either).
  [[nodiscard]] File tryOpenRead(std::string_view dosName) const;
  // These end the program when they fail.
  [[nodiscard]] File openRead(std::string_view dosName);
  [[nodiscard]] File create(std::string_view dosName);
  [[nodiscard]] File openAppend(std::string_view dosName);
  void write(File& file, std::span<const uint8_t> bytes, std::string_view dosName);
  void write(File& file, std::string_view text, std::string_view dosName);
  // Copies the rest of `from` to the end of `to`, through one buffer.
  void copyAll(File& from, std::string_view fromName, File& to, std::string_view toName);
  // Closes a written file, so that a write error reported at close is not lost.
  void close(File& file, std::string_view dosName);
  void remove(std::string_view dosName);

 private:
  [[noreturn]] void fail(int dosError, std::string_view action, std::string_view dosName);
  Machine& machine_;
};

}  // namespace korv::fastpack
