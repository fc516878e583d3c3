#include "platform/host/host_pipeline.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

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

void HostPipeline::writeAll(const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(outFd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed pipe: nobody reads the output any more
    done += static_cast<size_t>(n);
  }
}

namespace {
constexpr size_t kOutputBlock = 64 * 1024;

bool blankCell(uint8_t c) { return c == 0 || c == ' ' || c == 0xFF; }

// Three bytes is the longest UTF-8 form of a CP437 glyph; a glyph is stored as four bytes.
constexpr size_t kRowRoom = kScreenColumns * 3 + 2;

// The UTF-8 bytes of each CP437 code as a row's text shows it (the blanks NUL and FFh as a
// space), worked out once: a plain-text stream scrolls hundreds of thousands of rows off. Each
// entry holds the bytes in its first three bytes in memory order and their count in the fourth,
// so a glyph goes out as one four-byte store.
const std::array<uint32_t, 256>& utf8Glyphs() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
      std::string text;
      if (blankCell(static_cast<uint8_t>(c))) {
        text = " ";
      } else {
        appendUtf8(text, cp437ToUnicode(static_cast<uint8_t>(c)));
      }
      unsigned char bytes[4] = {0, 0, 0, static_cast<unsigned char>(text.size())};
      text.copy(reinterpret_cast<char*>(bytes), text.size());
      std::memcpy(&t[c], bytes, 4);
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
  if (output_.empty()) output_.resize(kOutputBlock + kRowRoom);
  char* out = output_.data() + outputUsed_;
  auto putGlyphs = [&](int from, int to) {
    for (int column = from; column < to; ++column) {
      const uint32_t glyph = glyphs[cells[column * 2]];
      std::memcpy(out, &glyph, 4);
      unsigned char length;
      std::memcpy(&length, reinterpret_cast<const char*>(&glyph) + 3, 1);
      out += length;
    }
  };
  int column = 0;
#if defined(__SSE2__)
  // Eight cells at a time: where all eight are printable ASCII (20h-7Eh, each its own UTF-8 byte)
  // the character bytes are gathered and stored as they are; a row of a board's text mostly is.
  const __m128i charBytes = _mm_set1_epi16(0x00FF);
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i printableSpan = _mm_set1_epi8(0x7E - 0x20);
  for (; column + 8 <= end; column += 8) {
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + column * 2));
    const __m128i chars = _mm_packus_epi16(_mm_and_si128(pairs, charBytes), _mm_setzero_si128());
    const __m128i offset = _mm_sub_epi8(chars, space);  // printable: 0 to 5Eh, unsigned
    const __m128i printable = _mm_cmpeq_epi8(_mm_min_epu8(offset, printableSpan), offset);
    if ((_mm_movemask_epi8(printable) & 0xFF) == 0xFF) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), chars);
      out += 8;
    } else {
      putGlyphs(column, column + 8);
    }
  }
#endif
  putGlyphs(column, end);
  *out++ = '\n';
  outputUsed_ = static_cast<size_t>(out - output_.data());
  if (outputUsed_ >= kOutputBlock) flush();
}

void HostPipeline::flush() {
  if (outputUsed_ == 0) return;
  writeAll(output_.data(), outputUsed_);
  outputUsed_ = 0;
}

void HostPipeline::finish(const VideoMemory& video) {
  if (finished_) return;
  flush();
  finished_ = true;
  const std::string text = screenAsText(video);
  writeAll(text.data(), text.size());
}

}  // namespace korv
