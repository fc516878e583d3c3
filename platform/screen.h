#pragma once
// The 80x25 colour text screen: video memory and the text layer the programs write through.
//
// Video memory is the 4000 bytes of the PC's colour text screen (segment B800h): for each of the
// 2000 cells from the top left, the character byte then the attribute byte. The text layer keeps a
// current window, a cursor relative to that window (counted from 1), and the current text
// attribute, and writes characters with the control-character behaviour of the PC's console:
// bell sounds, backspace moves left (not past column 1, nothing erased), carriage return goes to
// column 1, line feed goes down a row (scrolling at the window's bottom); every other byte is a
// glyph. A cursor move outside the window is ignored.
//
// The screen knows nothing of the user's terminal: the host renders video memory when the
// program waits, the simulated machine lets tests read it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korv {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kVideoBytes = kScreenColumns * kScreenRows * 2;  // 4000

using VideoMemory = std::array<uint8_t, kVideoBytes>;

// Attribute bits: foreground 0-3 (bit 3 bright), background 4-6, blink 7.
constexpr uint8_t kBlinkBit = 0x80;

struct TextWindow {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;  // screen coordinates from 1
};

class Screen {
 public:
  Screen();

  // Direct access to the 4000 bytes (screen memory at B800h).
  VideoMemory& video() { return video_; }
  const VideoMemory& video() const { return video_; }
  uint8_t charAt(int column, int row) const { return video_[cellIndex(column, row)]; }  // screen coords from 1
  uint8_t attrAt(int column, int row) const { return video_[cellIndex(column, row) + 1]; }
  // The text of screen row `row` (from 1), columns first..last, one byte a cell.
  std::string rowText(int row, int first = 1, int last = kScreenColumns) const;

  // Window: screen coordinates from 1. An invalid window is ignored (as the PC's console does).
  void setWindow(int left, int top, int right, int bottom);
  const TextWindow& window() const { return window_; }

  // Cursor, relative to the window, from 1.
  int whereX() const { return cursorColumn_ - window_.left + 1; }
  int whereY() const { return cursorRow_ - window_.top + 1; }
  void gotoXY(int x, int y);  // ignored when outside the window
  // Absolute cursor (screen coordinates from 1), for the renderer and for helpers that need it.
  int cursorColumn() const { return cursorColumn_; }
  int cursorRow() const { return cursorRow_; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; ++generation_; }

  // Attribute.
  uint8_t textAttr() const { return attr_; }
  void setTextAttr(uint8_t attr) { attr_ = attr; }
  // Foreground 0-15; values of 16 and more also set the blink bit (as the PC's console does).
  void textColor(int color);
  // Background 0-7: only the low three bits are taken; foreground and blink are kept.
  void textBackground(int color);

  // iCE colours: attribute bit 7 is drawn as the background's bright bit (sixteen backgrounds,
  // nothing blinks) instead of as blinking. A display mode, not a cell's content: video memory
  // stays as it is, and every front end draws the same bytes the other way.
  bool iceColours() const { return iceColours_; }
  void setIceColours(bool on) {
    if (on == iceColours_) return;
    iceColours_ = on;
    ++generation_;
  }

  // Writing through the text layer.
  void write(uint8_t c);
  void write(std::string_view text) {
    for (char c : text) write(static_cast<uint8_t>(c));
  }
  // The text, then carriage return and line feed.
  void writeLine(std::string_view text = {}) {
    write(text);
    write("\r\n");
  }
  // Puts a glyph at the cursor and moves on, without the control-character meanings.
  inline void writeGlyph(uint8_t c);
  // True when a glyph written now stays on the cursor's row: no wrap, no scroll.
  bool glyphFits() const { return cursorColumn_ < window_.right; }
  // How many glyphs written now stay on the cursor's row.
  int glyphRoom() const { return window_.right - cursorColumn_; }
  // putGlyphInRow for each of `count` glyphs, for a caller that has seen glyphRoom(). `readable`
  // bytes from `glyphs` on (count or more) may be read, though only `count` are shown.
  void putGlyphsInRow(const uint8_t* glyphs, int count, size_t readable) {
    uint8_t* cell = video_.data() + cursorCell_;
    const uint8_t attr = attr_;
    int i = 0;
#if defined(__SSE2__)
    // Sixteen glyphs and their attribute bytes interleaved into sixteen cells at a time.
    const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
    for (; i + 16 <= count; i += 16) {
      const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyphs + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * i), _mm_unpacklo_epi8(g, attrs));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * i + 16), _mm_unpackhi_epi8(g, attrs));
    }
    // A board's text comes in short runs between its colour changes: the rest of one is merged into
    // the sixteen cells after it, which keep their bytes, rather than written in a loop whose
    // length changes from run to run.
    if (i < count && static_cast<size_t>(i) + 16 <= readable && cursorCell_ + 2 * i + 32 <= kVideoBytes) {
      const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyphs + i));
      const __m128i left = _mm_set1_epi8(static_cast<char>(count - i));
      const __m128i low = _mm_cmplt_epi8(_mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7), left);
      const __m128i high = _mm_cmplt_epi8(_mm_setr_epi8(8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15), left);
      auto* const to = reinterpret_cast<__m128i*>(cell + 2 * i);
      const __m128i oldLow = _mm_loadu_si128(to), oldHigh = _mm_loadu_si128(to + 1);
      _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(low, _mm_unpacklo_epi8(g, attrs)), _mm_andnot_si128(low, oldLow)));
      _mm_storeu_si128(to + 1,
                       _mm_or_si128(_mm_and_si128(high, _mm_unpackhi_epi8(g, attrs)), _mm_andnot_si128(high, oldHigh)));
      i = count;
    }
#endif
    for (; i < count; ++i) {
      cell[2 * i] = glyphs[i];
      cell[2 * i + 1] = attr;
    }
    cursorCell_ += 2 * count;
    cursorColumn_ += count;
    generation_ += static_cast<uint64_t>(count);
  }
  // writeGlyph for a caller that has seen glyphFits().
  void putGlyphInRow(uint8_t c) {
    // Read before the byte stores, which the compiler must assume could alias them.
    const int cell = cursorCell_;
    const uint8_t attr = attr_;
    video_[cell] = c;
    video_[cell + 1] = attr;
    cursorCell_ = cell + 2;
    ++cursorColumn_;
    ++generation_;
  }
  void clearWindow();  // fills the window with blanks in the current attribute, cursor to 1,1
  void clearToEndOfRow();
  void scrollUp(int lines = 1);    // inside the window, blank rows in the current attribute
  void scrollDown(int lines = 1);
  void insertLine();  // at the cursor row, rows below move down
  void deleteLine();

  // Hooks that the machine wires up.
  // Bell (7) written through the text layer.
  std::function<void()> onBell;
  // A row leaving the top of the text area by scrolling: a full-width window that reaches the
  // bottom row, whatever its top (the pipeline mode writes it out).
  std::function<void(const uint8_t* cells)> onRowScrolledOff;

  // Bumped on every change; the renderer compares it to skip unchanged frames cheaply.
  uint64_t generation() const { return generation_; }
  void touch() { ++generation_; }

 private:
  static int cellIndex(int column, int row) { return ((row - 1) * kScreenColumns + (column - 1)) * 2; }
  void placeCursor(int column, int row) {
    cursorColumn_ = column;
    cursorRow_ = row;
    cursorCell_ = cellIndex(column, row);
  }
  // A glyph in the window's last column: written, then the cursor wraps to the next row.
  void writeGlyphAndWrap(uint8_t c);
  void lineFeed();
  void scrollRegion(int top, int bottom, int lines);
  // `cells` blanks in the current attribute from byte `index` of video memory on.
  void fillBlank(int index, int cells);

  VideoMemory video_{};
  TextWindow window_{};
  int cursorColumn_ = 1, cursorRow_ = 1;
  // Byte offset of the cursor's cell in video memory, kept with the cursor so that writing a
  // glyph does not work it out again.
  int cursorCell_ = 0;
  bool cursorVisible_ = true;
  bool iceColours_ = false;
  uint8_t attr_ = 0x07;
  uint64_t generation_ = 0;
};

// Fast path of the text layer: a glyph inside the window, no wrap, no scroll.
inline void Screen::writeGlyph(uint8_t c) {
  if (glyphFits()) [[likely]] {
    putGlyphInRow(c);
    return;
  }
  writeGlyphAndWrap(c);
}

inline void Screen::write(uint8_t c) {
  // Bells, backspaces, line feeds and returns (7, 8, 10, 13) as bits of one mask.
  constexpr uint32_t kControls = (1u << 7) | (1u << 8) | (1u << 10) | (1u << 13);
  if (c > 13 || ((kControls >> c) & 1) == 0) [[likely]] {
    writeGlyph(c);
    return;
  }
  switch (c) {
    case 7:
      if (onBell) onBell();
      break;
    case 8:
      if (cursorColumn_ > window_.left) placeCursor(cursorColumn_ - 1, cursorRow_);
      break;
    case 10:
      lineFeed();
      break;
    case 13:
      placeCursor(window_.left, cursorRow_);
      break;
  }
  ++generation_;
}

}  // namespace korv
