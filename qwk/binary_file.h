#pragma once
// A binary file of the reader's own (MESSAGES.DAT, the work file, the reply file): the platform's
// input and output files under the suite's rule for unchecked file operations, a failure ends the
// program with a run-time error whose exit code is the DOS I/O error number. Reads past the end
// are no failure: they return fewer bytes. A file is open for reading or for writing, not both.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/output_file.h"
#include "platform/text_lines.h"

namespace korv::qwk {

class BinaryFile {
 public:
  explicit BinaryFile(Machine& machine) : machine_(machine) {}
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  // A new, empty file. An old file or link of that name is removed first, so nothing is ever
  // written through a link that a stranger's packet left behind.
  void create(const std::string& hostPath);
  void openRead(const std::string& hostPath);
  void openAppend(const std::string& hostPath);

  void write(std::span<const uint8_t> bytes) { check(out_.write(bytes)); }
  void write(std::string_view bytes) { check(out_.write(bytes)); }
  void writeByte(uint8_t b) { write(std::string_view(reinterpret_cast<const char*>(&b), 1)); }
  // Reads up to bytes.size() bytes; returns how many were read (fewer at the end of the file).
  size_t read(std::span<uint8_t> bytes);
  // Reading: the next read starts there. Writing: only the start (0), where the next writes
  // overwrite the file.
  void seek(uint64_t position);
  [[nodiscard]] uint64_t size();
  void flush() { check(out_.flush()); }
  // Unwinding after a halt must not report again, so a file not closed is closed unchecked.
  void close();

 private:
  void check(const FileResult& result);
  [[noreturn]] void fail(int dosError);
  Machine& machine_;
  FileSource in_;
  OutputFile out_;
  std::string path_;
};

}  // namespace korv::qwk
