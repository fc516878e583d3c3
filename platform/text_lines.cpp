#include "platform/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace korv {

namespace {
constexpr char kCtrlZ = 0x1A;
}  // namespace

size_t MemorySource::read(char* buffer, size_t size) {
  size_t n = std::min(size, bytes_.size() - position_);
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

bool FileSource::openToReadAtOnce(const std::string& hostPath) {
  close();
  failed_ = false;
  do {
    fd_ = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  regular_ = true;
  return fd_ >= 0;
}

bool FileSource::open(const std::string& hostPath) {
  if (!openToReadAtOnce(hostPath)) return false;
  int fd = std::exchange(fd_, -1);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return false;
  }
  fd_ = fd;
  regular_ = S_ISREG(info.st_mode);
  return true;
}

size_t FileSource::read(char* buffer, size_t size) {
  size_t done = std::min(size, aheadEnd_ - aheadPos_);  // what was read ahead comes first
  if (done > 0) std::memcpy(buffer, ahead_.get() + aheadPos_, done);
  aheadPos_ += done;
  if (done == size) return done;
  if (size - done >= kReadAhead) return done + readFromSystem(buffer + done, size - done);
  if (!ahead_) ahead_ = std::make_unique_for_overwrite<char[]>(kReadAhead);
  aheadPos_ = 0;
  aheadEnd_ = readFromSystem(ahead_.get(), kReadAhead);
  size_t more = std::min(size - done, aheadEnd_);
  std::memcpy(buffer + done, ahead_.get(), more);
  aheadPos_ = more;
  return done + more;
}

size_t FileSource::readFromSystem(char* buffer, size_t size) {
  if (fd_ < 0 || failed_) return 0;
  size_t done = 0;
  // A regular file reads short only at its end, so one read is enough (a second would only say
  // so); a device or pipe may read short anywhere, so its reading goes on until the buffer is
  // full or it has ended.
  while (done < size) {
    ssize_t n = ::read(fd_, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
    if (regular_) break;
  }
  return done;
}

bool FileSource::seek(uint64_t position) {
  aheadPos_ = aheadEnd_ = 0;
  if (fd_ < 0 || ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
    failed_ = true;
    return false;
  }
  return true;
}

std::optional<uint64_t> FileSource::size() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

void FileSource::close() {
  aheadPos_ = aheadEnd_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

TextLines::TextLines(ByteSource& source, CtrlZ ctrlZ, size_t bufferSize)
    : source_(source),
      buffer_(std::make_unique_for_overwrite<char[]>(std::max<size_t>(bufferSize, 1))),
      bufferSize_(std::max<size_t>(bufferSize, 1)),
      stop_(ctrlZ == CtrlZ::endsText ? kCtrlZ : '\n') {}

void TextLines::restart() {
  pos_ = end_ = 0;
  pendingCr_ = ended_ = false;
}

bool TextLines::readAhead() {
  restart();
  fill();
  return !source_.failed();
}

bool TextLines::fill() {
  if (ended_) return false;
  pos_ = 0;
  end_ = source_.read(buffer_.get(), bufferSize_);
  if (end_ == 0) ended_ = true;
  return end_ > 0;
}

bool TextLines::atEnd() {
  for (;;) {
    if (pos_ >= end_ && !fill()) return true;
    if (pendingCr_) {
      pendingCr_ = false;
      if (buffer_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    return buffer_[pos_] == kCtrlZ && stop_ == kCtrlZ;
  }
}

bool TextLines::readLine(std::string& line, size_t maxKeep) {
  line.clear();
  if (atEnd()) return false;
  for (;;) {
    if (pos_ >= end_ && !fill()) return true;  // a last line without an end
    const char* start = buffer_.get() + pos_;
    size_t available = end_ - pos_;
    size_t n = 0;
    while (n < available && start[n] != '\n' && start[n] != '\r' && start[n] != stop_) ++n;
    if (line.size() < maxKeep) line.append(start, std::min(n, maxKeep - line.size()));
    pos_ += n;
    if (n == available) continue;
    char end = start[n];
    if (end == kCtrlZ) return true;  // not consumed: the next read sees it and ends the text
    ++pos_;
    if (end == '\r') {
      if (pos_ < end_) {
        if (buffer_[pos_] == '\n') ++pos_;
      } else {
        pendingCr_ = true;  // the LF of this CR LF may start the next buffer
      }
    }
    return true;
  }
}

bool TextLines::skipLine() {
  std::string ignored;
  return readLine(ignored, 0);
}

bool TextFile::open(const std::string& hostPath) {
  lines_.restart();
  // The first read tells a directory (or an unreadable file) from a text, with no system call
  // more than the reading needs.
  if (!file_.openToReadAtOnce(hostPath)) return false;
  if (!lines_.readAhead()) {
    file_.close();
    return false;
  }
  return true;
}

}  // namespace korv
