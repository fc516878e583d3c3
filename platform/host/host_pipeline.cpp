#include "platform/host/host_pipeline.h"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/cp437.h"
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

bool blankCell(uint8_t c) { return c == 0 || c == ' ' || c == 0xFF; }

// The UTF-8 bytes of each CP437 code as a row's text shows it (the blanks NUL and FFh as a
// space), worked out once: a plain-text stream scrolls hundreds of thousands of rows off.
struct Utf8Glyph {
  uint8_t length = 0;
  char bytes[3] = {};
};

const std::array<Utf8Glyph, 256>& utf8Glyphs() {
  static const std::array<Utf8Glyph, 256> table = [] {
    std::array<Utf8Glyph, 256> t{};
    for (int c = 0; c < 256; ++c) {
      std::string text;
      if (blankCell(static_cast<uint8_t>(c))) {
        text = " ";
      } else {
        appendUtf8(text, cp437ToUnicode(static_cast<uint8_t>(c)));
      }
      t[c].length = static_cast<uint8_t>(text.size());
      text.copy(t[c].bytes, text.size());
    }
    return t;
  }();
  return table;
}

}  // namespace

// The same text as rowAsText, appended straight to the output block.
void HostPipeline::rowScrolledOff(const uint8_t* cells) {
  if (finished_) return;
  int end = kScreenColumns;
  while (end > 0 && blankCell(cells[(end - 1) * 2])) --end;
  const auto& glyphs = utf8Glyphs();
  size_t at = output_.size();
  // Three bytes is the longest UTF-8 form of a CP437 glyph.
  output_.resize(at + static_cast<size_t>(end) * 3 + 1);
  char* out = output_.data() + at;
  for (int column = 0; column < end; ++column) {
    const Utf8Glyph& g = glyphs[cells[column * 2]];
    out[0] = g.bytes[0];
    out[1] = g.bytes[1];
    out[2] = g.bytes[2];
    out += g.length;
  }
  *out++ = '\n';
  output_.resize(static_cast<size_t>(out - output_.data()));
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
