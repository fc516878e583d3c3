#include "qwk/text_lines.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "qwk/packet_text.h"

namespace korv::qwk {

namespace {

constexpr char kCtrlZ = 0x1A;

}  // namespace

bool TextFileLines::open(const std::string& hostPath) {
  close();
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  pos_ = end_ = 0;
  pendingCr_ = ended_ = false;
  do {
    fd_ = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return false;
  // The first read tells a directory (or an unreadable file) from a text: such a file is one that
  // cannot be opened, as for the platform's text reader.
  ssize_t got;
  do {
    got = ::read(fd_, buffer_.get(), kBufferSize);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    close();
    return false;
  }
  end_ = static_cast<size_t>(got);
  ended_ = got == 0;
  return true;
}

void TextFileLines::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TextFileLines::fill() {
  if (ended_ || fd_ < 0) return false;
  ssize_t got;
  do {
    got = ::read(fd_, buffer_.get(), kBufferSize);
  } while (got < 0 && errno == EINTR);
  pos_ = 0;
  end_ = got > 0 ? static_cast<size_t>(got) : 0;
  ended_ = got <= 0;
  return !ended_;
}

// Whether a line starts here: skips the LF of a CR LF split between two buffers, stops at a Ctrl-Z.
bool TextFileLines::atText() {
  for (;;) {
    if (pos_ >= end_ && !fill()) return false;
    if (pendingCr_) {
      pendingCr_ = false;
      if (buffer_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    if (buffer_[pos_] == kCtrlZ) {
      ended_ = true;
      return false;
    }
    return true;
  }
}

bool TextFileLines::next(std::string& line) {
  line.clear();
  if (!atText()) return false;
  for (;;) {
    if (pos_ >= end_ && !fill()) return true;  // a last line without an end
    const char* start = buffer_.get() + pos_;
    size_t available = end_ - pos_;
    size_t n = 0;
    while (n < available && start[n] != '\n' && start[n] != '\r' && start[n] != kCtrlZ) ++n;
    if (line.size() < kMaxLine) line.append(start, std::min(n, kMaxLine - line.size()));
    pos_ += n;
    if (n == available) continue;
    char end = start[n];
    if (end == kCtrlZ) return true;  // the next call sees the Ctrl-Z and ends the text
    ++pos_;
    if (end == '\r') {
      if (pos_ < end_) {
        if (buffer_[pos_] == '\n') ++pos_;
      } else {
        pendingCr_ = true;
      }
    }
    return true;
  }
}

}  // namespace korv::qwk
