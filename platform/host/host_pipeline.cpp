#include "platform/host/host_pipeline.h"

#include <unistd.h>

#include <cerrno>

#include "platform/host/host_renderer.h"

namespace korv {

void HostPipeline::readInput() {
  if (eof_) return;
  char chunk[4096];
  ssize_t n = ::read(inFd_, chunk, sizeof chunk);
  if (n > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
    buffer_.append(chunk, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    eof_ = true;
  }
}

std::optional<Key> HostPipeline::nextKey() {
  while (pos_ < buffer_.size()) {
    auto c = static_cast<uint8_t>(buffer_[pos_++]);
    bool afterCr = lastWasCr_;
    lastWasCr_ = c == 13;
    if (c == 10) {
      if (afterCr) continue;  // CR LF is one Enter
      c = 13;
    }
    if (c == 0x7F) c = 8;
    return Key{c, 0};
  }
  return std::nullopt;
}

void HostPipeline::writeAll(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(outFd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed pipe: nobody reads the output any more
    done += static_cast<size_t>(n);
  }
}

namespace {
constexpr size_t kOutputBlock = 64 * 1024;
}  // namespace

void HostPipeline::rowScrolledOff(const uint8_t* cells) {
  if (finished_) return;
  output_ += rowAsText(cells);
  output_ += '\n';
  if (output_.size() >= kOutputBlock) flush();
}

void HostPipeline::flush() {
  if (output_.empty()) return;
  writeAll(output_);
  output_.clear();
}

void HostPipeline::finish(const VideoMemory& video) {
  if (finished_) return;
  flush();
  finished_ = true;
  writeAll(screenAsText(video));
}

}  // namespace korv
