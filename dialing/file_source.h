#pragma once
// A host file read in order as a ByteSource, buffered by the C library: a directory or a foreign
// file is read in blocks, never with a system call per byte.

#include <cstdio>
#include <string>

#include "dialing/line_reader.h"

namespace korv {

class FileSource final : public ByteSource {
 public:
  FileSource() = default;
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // False when the file cannot be opened for reading (missing, a directory, no permission).
  [[nodiscard]] bool open(const std::string& hostPath);
  size_t read(char* buffer, size_t size) override;
  // True once a read has failed (as opposed to reaching the end).
  bool failed() const { return failed_; }

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace korv
