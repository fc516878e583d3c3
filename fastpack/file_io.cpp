#include "fastpack/file_io.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace korv::fastpack {

int dosErrorForOpen(int errorNumber) {
  switch (errorNumber) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return 5;
    default: return kDosWriteError;
  }
}

File FileIo::tryOpenRead(std::string_view dosName) const {
  std::string host = path(dosName);
  struct stat info {};
  if (::stat(host.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return nullptr;
  return File(std::fopen(host.c_str(), "rb"));
}

File FileIo::openRead(std::string_view dosName) {
  std::string host = path(dosName);
  struct stat info {};
  if (::stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) fail(5, "open", dosName);
  File file(std::fopen(host.c_str(), "rb"));
  if (!file) fail(dosErrorForOpen(errno), "open", dosName);
  return file;
}

File FileIo::create(std::string_view dosName) {
  File file(std::fopen(path(dosName).c_str(), "wb"));
  if (!file) fail(dosErrorForOpen(errno), "create", dosName);
  return file;
}

File FileIo::openAppend(std::string_view dosName) {
  File file(std::fopen(path(dosName).c_str(), "ab"));
  if (!file) fail(dosErrorForOpen(errno), "open", dosName);
  return file;
}

void FileIo::write(File& file, std::span<const uint8_t> bytes, std::string_view dosName) {
  if (bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    fail(kDosWriteError, "write", dosName);
  }
}

void FileIo::write(File& file, std::string_view text, std::string_view dosName) {
  write(file, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, dosName);
}

void FileIo::copyAll(File& from, std::string_view fromName, File& to, std::string_view toName) {
  std::vector<uint8_t> buffer(65536);
  for (;;) {
    size_t got = std::fread(buffer.data(), 1, buffer.size(), from.get());
    if (got == 0) break;
    write(to, {buffer.data(), got}, toName);
  }
  if (std::ferror(from.get())) fail(kDosReadError, "read", fromName);
}

void FileIo::close(File& file, std::string_view dosName) {
  std::FILE* raw = file.release();
  if (raw != nullptr && std::fclose(raw) != 0) fail(kDosWriteError, "write", dosName);
}

void FileIo::remove(std::string_view dosName) {
  if (!machine_.files().remove(dosName)) fail(dosErrorForOpen(errno), "delete", dosName);
}

void FileIo::fail(int dosError, std::string_view action, std::string_view dosName) {
  std::string what = "cannot ";
  what += action;
  what += " ";
  what += dosName;
  machine_.runtimeError(dosError, what);
}

}  // namespace korv::fastpack
