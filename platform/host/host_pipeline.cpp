#include "platform/host/host_pipeline.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unistd.h>

#include <array>
#include <bit>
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

void putGlyph(char*& out, uint8_t c, const std::array<uint32_t, 256>& glyphs) {
  const uint32_t glyph = glyphs[c];
  std::memcpy(out, &glyph, 4);
  out += glyph >> 24;
}

}  // namespace

// The same text as rowAsText, appended straight to the output block.
void HostPipeline::rowScrolledOff(const uint8_t* cells) {
  if (finished_) return;
  const auto& glyphs = utf8Glyphs();
  if (output_.empty()) output_.resize(kOutputBlock + kRowRoom);
  char* out = output_.data() + outputUsed_;
#if defined(__SSE2__)
  // The row's characters are gathered first, sixteen cells at a time, and from the same vectors
  // the last one that is not blank and the groups of sixteen that are all printable ASCII (20h-7Eh,
  // each its own UTF-8 byte), which go out as they are; the other characters go out from the
  // table one by one. The output position is the only thing one character's store waits for:
  // jumping from one non-ASCII character to the next with vector scans made each jump wait for
  // the scan before it, and was slower on text with line drawing all through it.
  alignas(16) uint8_t chars[kScreenColumns];
  static_assert(kScreenColumns % 16 == 0);
  const __m128i charBytes = _mm_set1_epi16(0x00FF);
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i printableSpan = _mm_set1_epi8(0x7E - 0x20);
  int end = 0;
  unsigned asciiGroups = 0;  // bit g: the sixteen characters from column 16g are printable ASCII
  for (int column = 0; column < kScreenColumns; column += 16) {
    const auto* pairs = reinterpret_cast<const __m128i*>(cells + column * 2);
    const __m128i low = _mm_and_si128(_mm_loadu_si128(pairs), charBytes);
    const __m128i high = _mm_and_si128(_mm_loadu_si128(pairs + 1), charBytes);
    const __m128i v = _mm_packus_epi16(low, high);
    _mm_store_si128(reinterpret_cast<__m128i*>(chars + column), v);
    const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, space)),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xFF))));
    const unsigned shown = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFF;
    if (shown != 0) end = column + 32 - std::countl_zero(shown);
    const __m128i offset = _mm_sub_epi8(v, space);  // printable: 0 to 5Eh, unsigned
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, printableSpan), offset)) == 0xFFFF)
      asciiGroups |= 1u << (column / 16);
  }
  int column = 0;
  for (; column + 16 <= end; column += 16) {
    if ((asciiGroups >> (column / 16)) & 1) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_load_si128(reinterpret_cast<const __m128i*>(chars + column)));
      out += 16;
    } else {
      for (int i = column; i < column + 16; ++i) putGlyph(out, chars[i], glyphs);
    }
  }
  for (; column < end; ++column) putGlyph(out, chars[column], glyphs);
#else
  int end = kScreenColumns;
  while (end > 0 && blankCell(cells[(end - 1) * 2])) --end;
  for (int column = 0; column < end; ++column) putGlyph(out, cells[column * 2], glyphs);
#endif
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
