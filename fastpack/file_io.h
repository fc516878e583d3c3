#pragma once
// The packet program's file operations, on the platform's input and output files. Its work files
// and the files it writes are not checked one by one: a failure ends the program through the
// machine's run-time error path with the DOS error number (2 not found, 3 path not found, 5 access
// denied, 100 read, 101 write), and the work files written so far are left for the user to see.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/output_file.h"
#include "platform/text_lines.h"

namespace korv::fastpack {

// A file open for reading; null when it did not open.
using InputFile = std::unique_ptr<FileSource>;

inline constexpr int kDosReadError = 100;
inline constexpr int kDosWriteError = 101;

class FileIo {
 public:
  explicit FileIo(Machine& machine) : machine_(machine) {}

  std::string path(std::string_view dosName) const { return machine_.files().resolve(dosName); }
  bool exists(std::string_view dosName) const { return machine_.files().exists(dosName); }

  // Opens for reading; null when the file does not open (a directory does not open either).
  [[nodiscard]] InputFile tryOpenRead(std::string_view dosName) const;
  // These end the program when they fail.
  [[nodiscard]] InputFile openRead(std::string_view dosName);
  [[nodiscard]] OutputFile create(std::string_view dosName);
  [[nodiscard]] OutputFile openAppend(std::string_view dosName);
  void write(OutputFile& file, std::span<const uint8_t> bytes, std::string_view dosName);
  void write(OutputFile& file, std::string_view text, std::string_view dosName);
  // Copies the rest of `from` to the end of `to`, through one buffer.
  void copyAll(FileSource& from, std::string_view fromName, OutputFile& to, std::string_view toName);
  // Closes a written file, so that a write error met at the end is not lost.
  void close(OutputFile& file, std::string_view dosName);
  void remove(std::string_view dosName);

 private:
  [[noreturn]] void fail(int dosError, std::string_view action, std::string_view dosName);
  Machine& machine_;
};

}  // namespace korv::fastpack
