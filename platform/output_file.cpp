#include "platform/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace korv {

namespace {

FileResult failed(std::string what, int error) {
  return {error, what + ": " + std::strerror(error)};
}

// Writes all of `size` bytes, retrying after a signal and after a short write; 0 or the error.
int writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

int dosErrorOf(int errorNumber, int fallback) {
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
    default: return fallback;
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), buffer_(std::move(other.buffer_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

FileResult OutputFile::failure(const char* what, int error) const {
  return failed(std::string("cannot ") + what + " " + path_, error);
}

FileResult OutputFile::open(const std::string& hostPath, OpenMode mode, mode_t permissions) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  path_ = hostPath;
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  if (mode == OpenMode::append) {
    flags |= O_APPEND;  // every write at the end, also when the file grew meanwhile
  } else {
    flags |= O_TRUNC;
    if (mode == OpenMode::createFresh) (void)::unlink(hostPath.c_str());
  }
  int fd;
  do {
    fd = ::open(hostPath.c_str(), flags, permissions);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failure(mode == OpenMode::append ? "open" : "create", errno);
  fd_ = fd;
  return {};
}

FileResult OutputFile::writeOut(const char* data, size_t size) {
  if (fd_ < 0) return failure("write", EBADF);
  if (int error = writeAll(fd_, data, size)) return failure("write", error);
  return {};
}

FileResult OutputFile::write(std::string_view bytes) {
  if (fd_ < 0) return failure("write", EBADF);
  if (buffer_.size() + bytes.size() <= kBufferSize) {
    buffer_.append(bytes);
    return {};
  }
  if (FileResult r = flush(); !r) return r;
  if (bytes.size() >= kBufferSize) return writeOut(bytes.data(), bytes.size());  // no copy for a large block
  buffer_.append(bytes);
  return {};
}

FileResult OutputFile::flush() {
  if (buffer_.empty()) return {};
  FileResult r = writeOut(buffer_.data(), buffer_.size());
  buffer_.clear();  // what could not be written is not tried again with the next bytes
  return r;
}

FileResult OutputFile::rewind() {
  if (FileResult r = flush(); !r) return r;
  if (::lseek(fd_, 0, SEEK_SET) < 0) return failure("rewind", errno);
  return {};
}

FileResult OutputFile::close() {
  if (fd_ < 0) return {};
  FileResult r = flush();
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && r.ok() && errno != EINTR) r = failure("write", errno);
  return r;
}

namespace {

// A program killed between naming its new file and renaming it (two calls apart) leaves
// "NAME.new-PID" behind; the next save of NAME removes those whose process is gone.
void removeAbandonedNewFiles(const std::string& directory, const std::string& name) {
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return;
  const std::string prefix = name + ".new-";
  while (dirent* e = ::readdir(dir)) {
    std::string_view entry = e->d_name;
    if (entry.size() <= prefix.size() || entry.substr(0, prefix.size()) != prefix) continue;
    std::string_view digits = entry.substr(prefix.size());
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
    if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(dir), e->d_name, 0);
  }
  ::closedir(dir);
}

FileResult replaceFileWith(const std::string& hostPath, std::string_view contents, bool unnamedFirst) {
  const size_t slash = hostPath.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
  struct stat old;
  const mode_t mode = ::stat(hostPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  // The new contents go into a file without a name (O_TMPFILE) in the same directory, so that a
  // program killed during the write (kill -9, a crash, the file-size limit) leaves nothing behind;
  // it gets a name only once it is whole and flushed, and that name is renamed over the old one by
  // the very next call. Where the file system has no unnamed files, or /proc cannot name one, a
  // named temporary file takes its place from the start.
  std::string temp;
  int fd = unnamedFirst ? ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
  const bool unnamed = fd >= 0;
  if (!unnamed) {
    temp = hostPath + ".XXXXXX";
    fd = ::mkstemp(temp.data());
    if (fd < 0) return failed("cannot create a new file", errno);
  }
  auto abandon = [&](const char* what, int error) {
    ::close(fd);
    if (!unnamed) ::unlink(temp.c_str());
    return failed(what, error);
  };
  ::fchmod(fd, mode);
  if (int error = writeAll(fd, contents.data(), contents.size())) return abandon("cannot write the new file", error);
  if (::fsync(fd) != 0) return abandon("cannot flush the new file", errno);
  if (unnamed) {
    // Named after this process: no other process takes the same name meanwhile, and one left by an
    // earlier process of the same number is not in use any more.
    temp = hostPath + ".new-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      ::close(fd);
      return replaceFileWith(hostPath, contents, false);  // without /proc: a named file instead
    }
  }
  ::close(fd);
  if (::rename(temp.c_str(), hostPath.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return failed("cannot replace the file", error);
  }
  if (unnamed) removeAbandonedNewFiles(directory, hostPath.substr(slash == std::string::npos ? 0 : slash + 1));
  // The rename itself reaches the disk only with its directory.
  const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

}  // namespace

FileResult replaceFile(const std::string& hostPath, std::string_view contents) {
  return replaceFileWith(hostPath, contents, true);
}

}  // namespace korv
