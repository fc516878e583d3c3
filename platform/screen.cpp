#include "platform/screen.h"

#include <algorithm>
#include <cstring>

namespace korv {

Screen::Screen() {
  for (int i = 0; i < kVideoBytes; i += 2) {
    video_[i] = ' ';
    video_[i + 1] = 0x07;
  }
}

std::string Screen::rowText(int row, int first, int last) const {
  std::string text;
  if (row < 1 || row > kScreenRows) return text;
  first = std::max(first, 1);
  last = std::min(last, kScreenColumns);
  for (int column = first; column <= last; ++column) text.push_back(static_cast<char>(charAt(column, row)));
  return text;
}

void Screen::setWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right || top > bottom) return;
  window_ = TextWindow{left, top, right, bottom};
  placeCursor(left, top);
  ++generation_;
}

void Screen::gotoXY(int x, int y) {
  int column = window_.left + x - 1;
  int row = window_.top + y - 1;
  if (x < 1 || y < 1 || column > window_.right || row > window_.bottom) return;
  placeCursor(column, row);
  ++generation_;
}

void Screen::textColor(int color) {
  // Colours of 16 and more carry the blink bit, as the console's colour constants do.
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | (color & 0x0F) | ((color & 0xF0) ? kBlinkBit : 0));
}

void Screen::textBackground(int color) {
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((color & 0x07) << 4));
}

void Screen::writeGlyphAndWrap(uint8_t c) {
  video_[cursorCell_] = c;
  video_[cursorCell_ + 1] = attr_;
  ++generation_;
  // Past the window's right edge: wrap to the next row, scrolling at the bottom.
  placeCursor(window_.left, cursorRow_);
  lineFeed();
}

void Screen::lineFeed() {
  if (cursorRow_ < window_.bottom) {
    placeCursor(cursorColumn_, cursorRow_ + 1);
  } else {
    scrollRegion(window_.top, window_.bottom, 1);
  }
  ++generation_;
}

void Screen::scrollRegion(int top, int bottom, int lines) {
  int left = window_.left, right = window_.right;
  int height = bottom - top + 1;
  int width = (right - left + 1) * 2;
  if (lines > 0) {
    lines = std::min(lines, height);
    // Rows leaving the top of the text area: a full-width window down to the last row, below a
    // status line or not (the terminal's window is rows 2 to 25).
    if (onRowScrolledOff && top == window_.top && bottom == kScreenRows && left == 1 && right == kScreenColumns) {
      for (int r = 0; r < lines; ++r) onRowScrolledOff(&video_[cellIndex(1, top + r)]);
    }
    if (left == 1 && right == kScreenColumns) {
      // Whole rows lie one after another in video memory: one move, one fill.
      std::memmove(&video_[cellIndex(1, top)], &video_[cellIndex(1, top + lines)],
                   static_cast<size_t>(height - lines) * width);
      fillBlank(cellIndex(1, bottom - lines + 1), lines * kScreenColumns);
    } else {
      for (int row = top; row <= bottom - lines; ++row)
        std::memmove(&video_[cellIndex(left, row)], &video_[cellIndex(left, row + lines)], width);
      for (int row = bottom - lines + 1; row <= bottom; ++row) fillBlank(cellIndex(left, row), right - left + 1);
    }
  } else if (lines < 0) {
    lines = std::min(-lines, height);
    for (int row = bottom; row >= top + lines; --row)
      std::memmove(&video_[cellIndex(left, row)], &video_[cellIndex(left, row - lines)], width);
    for (int row = top; row < top + lines; ++row) fillBlank(cellIndex(left, row), right - left + 1);
  }
  ++generation_;
}

void Screen::fillBlank(int index, int cells) {
  uint8_t* cell = &video_[index];
  const uint8_t attr = attr_;  // a local, so that the loop need not reload it after each store
  int i = 0;
#if defined(__SSE2__)
  // Eight cells to a store: every scroll of a text blanks a whole row.
  const __m128i blanks = _mm_set1_epi16(static_cast<short>(' ' | attr << 8));
  for (; i + 8 <= cells; i += 8, cell += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(cell), blanks);
#endif
  for (; i < cells; ++i, cell += 2) {
    cell[0] = ' ';
    cell[1] = attr;
  }
}

void Screen::clearWindow() {
  int width = window_.right - window_.left + 1;
  if (width == kScreenColumns) {
    fillBlank(cellIndex(1, window_.top), (window_.bottom - window_.top + 1) * kScreenColumns);
  } else {
    for (int row = window_.top; row <= window_.bottom; ++row) fillBlank(cellIndex(window_.left, row), width);
  }
  placeCursor(window_.left, window_.top);
  ++generation_;
}

void Screen::clearToEndOfRow() {
  if (cursorColumn_ <= window_.right) fillBlank(cursorCell_, window_.right - cursorColumn_ + 1);
  ++generation_;
}

void Screen::scrollUp(int lines) { scrollRegion(window_.top, window_.bottom, lines); }
void Screen::scrollDown(int lines) { scrollRegion(window_.top, window_.bottom, -lines); }
void Screen::insertLine() { scrollRegion(cursorRow_, window_.bottom, -1); }
void Screen::deleteLine() { scrollRegion(cursorRow_, window_.bottom, 1); }

}  // namespace korv
