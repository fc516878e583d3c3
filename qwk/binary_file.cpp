/*
 * Ends the program with a run-time error, carrying a DOS error number and the path, when a checked
 * file operation fails. Each way of opening closes the previous file first, so at most one of the
 * input and output sides is open, and seek() tells reading from writing by that.
 */
#include "qwk/binary_file.h"

#include <cerrno>

namespace korv::qwk {

namespace {
constexpr int kDiskReadError = 100, kDiskWriteError = 101;
}  // namespace

void BinaryFile::fail(int dosError) { machine_.runtimeError(dosError, path_); }

void BinaryFile::check(const FileResult& result) {
  if (!result) fail(dosErrorOf(result.error, kDiskWriteError));
}

void BinaryFile::create(const std::string& hostPath) {
  close();
  // Set only after close(), so that an error in closing the previous file is reported under its
  // own name.
  path_ = hostPath;
  check(out_.open(hostPath, OpenMode::createFresh));
}

void BinaryFile::openRead(const std::string& hostPath) {
  close();
  path_ = hostPath;
  if (!in_.open(hostPath)) fail(dosErrorOf(errno, 2));
}

void BinaryFile::openAppend(const std::string& hostPath) {
  close();
  path_ = hostPath;
  check(out_.open(hostPath, OpenMode::append));
}

size_t BinaryFile::read(std::span<uint8_t> bytes) {
  size_t got = in_.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  if (in_.failed()) fail(kDiskReadError);
  return got;
}

void BinaryFile::seek(uint64_t position) {
  if (out_.isOpen()) {
    if (position != 0) fail(kDiskWriteError);
    check(out_.rewind());
  } else if (!in_.seek(position)) {
    fail(kDiskReadError);
  }
}

uint64_t BinaryFile::size() {
  std::optional<uint64_t> size = in_.size();
  if (!size) fail(kDiskReadError);
  // fail() does not return, so a value is present here.
  return *size;
}

void BinaryFile::close() {
  in_.close();
  if (out_.isOpen()) check(out_.close());
}

}  // namespace korv::qwk
