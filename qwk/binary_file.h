#pragma once
// A binary file of the reader's own (MESSAGES.DAT, the work file, the reply file) under the suite's
// rule for unchecked file operations: a failure ends the program with a run-time error whose exit
// code is the DOS I/O error number. Reads past the end are no failure: they return fewer bytes.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/machine.h"

namespace korv::qwk {

class BinaryFile {
 public:
  explicit BinaryFile(Machine& machine) : machine_(machine) {}
  // Unwinding after a halt must not throw again, so the destructor closes without checking.
  ~BinaryFile() {
    if (file_) std::fclose(file_);
  }
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  // A new, empty file. An old file or link of that name is removed first, so nothing is ever
  // written through a link that a stranger's packet left behind.
  void create(const std::string& hostPath);
  void openRead(const std::string& hostPath);
  void openAppend(const std::string& hostPath);
  bool isOpen() const { return file_ != nullptr; }

  void write(std::span<const uint8_t> bytes);
  void write(std::string_view bytes) {
    write(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  void writeByte(uint8_t b);
  // Reads up to bytes.size() bytes; returns how many were read (fewer at the end of the file).
  size_t read(std::span<uint8_t> bytes);
  void seek(uint64_t position);
  [[nodiscard]] uint64_t size();
  void flush();
  void close();

 private:
  [[noreturn]] void fail(int fallbackDosError);
  Machine& machine_;
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace korv::qwk
