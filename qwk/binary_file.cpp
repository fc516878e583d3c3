#include "qwk/binary_file.h"

#include <cerrno>
#include <unistd.h>

namespace korv::qwk {

namespace {

constexpr int kDiskReadError = 100, kDiskWriteError = 101;

int dosErrorOf(int err, int fallback) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return 5;
    default: return fallback;
  }
}

}  // namespace

void BinaryFile::fail(int fallback) {
  int err = errno;
  machine_.runtimeError(dosErrorOf(err, fallback), path_);
}

void BinaryFile::create(const std::string& hostPath) {
  close();
  path_ = hostPath;
  (void)::unlink(hostPath.c_str());
  file_ = std::fopen(hostPath.c_str(), "w+b");
  if (!file_) fail(kDiskWriteError);
}

void BinaryFile::openRead(const std::string& hostPath) {
  close();
  path_ = hostPath;
  file_ = std::fopen(hostPath.c_str(), "rb");
  if (!file_) fail(2);
}

void BinaryFile::openAppend(const std::string& hostPath) {
  close();
  path_ = hostPath;
  file_ = std::fopen(hostPath.c_str(), "ab");
  if (!file_) fail(kDiskWriteError);
}

void BinaryFile::write(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(kDiskWriteError);
}

void BinaryFile::writeByte(uint8_t b) {
  if (std::fputc(b, file_) == EOF) fail(kDiskWriteError);
}

size_t BinaryFile::read(std::span<uint8_t> bytes) {
  size_t got = std::fread(bytes.data(), 1, bytes.size(), file_);
  if (got < bytes.size() && std::ferror(file_)) fail(kDiskReadError);
  return got;
}

void BinaryFile::seek(uint64_t position) {
  if (fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) fail(kDiskReadError);
}

uint64_t BinaryFile::size() {
  off_t here = ftello(file_);
  if (fseeko(file_, 0, SEEK_END) != 0) fail(kDiskReadError);
  off_t end = ftello(file_);
  if (fseeko(file_, here, SEEK_SET) != 0) fail(kDiskReadError);
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}

void BinaryFile::flush() {
  if (file_ && std::fflush(file_) != 0) fail(kDiskWriteError);
}

void BinaryFile::close() {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) machine_.runtimeError(kDiskWriteError, path_);
}

}  // namespace korv::qwk
