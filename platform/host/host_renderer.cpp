#include "platform/host/host_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"

namespace korv {
namespace {

// PC colour numbers (blue is 1, red 4) to ANSI colour numbers (red is 1, blue 4).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool blankGlyph(uint8_t c) { return c == 0 || c == ' ' || c == 0xFF; }

void appendGlyph(std::string& out, uint8_t c) {
  // NUL and FFh are blanks on the PC; a real space is the safest thing to send for them.
  if (blankGlyph(c)) {
    out.push_back(' ');
  } else {
    appendUtf8(out, cp437ToUnicode(c));
  }
}

void appendNumber(std::string& out, int n) {
  char digits[12];
  int len = std::snprintf(digits, sizeof digits, "%d", n);
  out.append(digits, static_cast<size_t>(len));
}

// The notice for a terminal that is too small, broken into lines at blanks so that it can be
// read in whatever width there is (line wrapping is off while we draw, so a longer line would
// lose its end); a word longer than the width is cut.
void appendWrapped(std::string& out, std::string_view text, int columns, int rows) {
  size_t width = columns > 0 ? static_cast<size_t>(columns) : 1;
  int row = 1;
  while (!text.empty() && row <= (rows > 0 ? rows : 1)) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) break;
    size_t take = std::min(width, text.size());
    if (take < text.size()) {
      size_t blank = text.substr(0, width + 1).rfind(' ');
      if (blank != std::string_view::npos && blank > 0) take = blank;
    }
    if (row > 1) out += "\r\n";
    out.append(text.substr(0, take));
    text.remove_prefix(take);
    ++row;
  }
}

}  // namespace

void HostRenderer::setTerminalSize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  valid_ = false;
  messageShown_ = false;
}

void HostRenderer::moveTo(int column, int row, std::string& out) {
  if (column == termColumn_ && row == termRow_) return;
  out += "\x1b[";
  if (row != 1 || column != 1) {
    appendNumber(out, row);
    if (column != 1) {
      out.push_back(';');
      appendNumber(out, column);
    }
  }
  out.push_back('H');
  termColumn_ = column;
  termRow_ = row;
}

void HostRenderer::setAttribute(uint8_t attr, std::string& out) {
  if (termAttr_ == attr) return;
  // With iCE colours the background takes bit 7 as its bright bit, and nothing blinks.
  const int backgroundBits = ice_ ? 0x0F : 0x07;
  int fg = attr & 0x0F, bg = (attr >> 4) & backgroundBits;
  bool blink = !ice_ && (attr & kBlinkBit);
  std::string params;
  auto add = [&params](int code) {
    if (!params.empty()) params.push_back(';');
    appendNumber(params, code);
  };
  bool known = termAttr_ >= 0;
  int oldFg = known ? termAttr_ & 0x0F : -1, oldBg = known ? (termAttr_ >> 4) & backgroundBits : -1;
  bool oldBlink = known && !ice_ && (termAttr_ & kBlinkBit);
  if (!known) add(0);  // from the terminal's defaults, whatever they are
  if (brightAsBold_) {
    bool bright = fg & 8, oldBright = oldFg >= 0 && (oldFg & 8);
    if (bright && (!known || !oldBright)) add(1);
    if (!bright && known && oldBright) add(22);
    if (fg % 8 != oldFg % 8 || !known) add(30 + kAnsiColour[fg & 7]);
  } else if (fg != oldFg) {
    add((fg & 8 ? 90 : 30) + kAnsiColour[fg & 7]);
  }
  if (bg != oldBg) add((bg & 8 ? 100 : 40) + kAnsiColour[bg & 7]);
  if (blink && !oldBlink) add(5);
  if (!blink && oldBlink) add(25);
  out += "\x1b[";
  out += params;
  out.push_back('m');
  termAttr_ = attr;
}

void HostRenderer::writeCell(const VideoMemory& video, int index, std::string& out) {
  setAttribute(video[index * 2 + 1], out);
  appendGlyph(out, video[index * 2]);
  // Line wrapping is off, so the terminal's cursor stays on the last column after it.
  termColumn_ = termColumn_ < kScreenColumns ? termColumn_ + 1 : 0;
}

void HostRenderer::render(const Frame& frame, std::string& out) {
  const VideoMemory& video = *frame.video;
  // The same attribute byte means other colours in the other mode: the terminal's current colours
  // are forgotten, and the cells with bit 7 are drawn again below.
  const bool modeChanged = frame.iceColours != ice_;
  if (modeChanged) {
    ice_ = frame.iceColours;
    termAttr_ = -1;
  }
  if (tooSmall()) {
    if (messageShown_) return;
    out += "\x1b[0m\x1b[H\x1b[2J";
    char text[160];
    std::snprintf(text, sizeof text, "The screen needs a terminal of at least 80 x 25; this one is %d x %d. "
                  "Please make it larger.", columns_, rows_);
    appendWrapped(out, text, columns_, rows_);
    messageShown_ = true;
    valid_ = false;
    termAttr_ = -1;
    termColumn_ = termRow_ = 0;
    cursorShown_ = -1;
    return;
  }
  if (!valid_) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    termAttr_ = -1;
    termColumn_ = termRow_ = 1;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    size_t rowStart = static_cast<size_t>((row - 1) * kScreenColumns * 2);
    if (valid_ && !modeChanged && std::memcmp(&video[rowStart], &last_[rowStart], kScreenColumns * 2) == 0) continue;
    for (int column = 1; column <= kScreenColumns; ++column) {
      int index = (row - 1) * kScreenColumns + (column - 1);
      if (valid_ && video[index * 2] == last_[index * 2] && video[index * 2 + 1] == last_[index * 2 + 1] &&
          !(modeChanged && (video[index * 2 + 1] & kBlinkBit))) {
        continue;
      }
      // A short run of unchanged cells in the same colours is cheaper to write again than to
      // jump over with a cursor move.
      if (termRow_ == row && termColumn_ > 0 && termColumn_ < column && column - termColumn_ <= 3) {
        bool sameColours = true;
        for (int c = termColumn_; c < column; ++c) {
          if (video[((row - 1) * kScreenColumns + c - 1) * 2 + 1] != termAttr_) sameColours = false;
        }
        if (sameColours) {
          while (termColumn_ < column) writeCell(video, (row - 1) * kScreenColumns + termColumn_ - 1, out);
        }
      }
      moveTo(column, row, out);
      writeCell(video, index, out);
    }
  }
  last_ = video;
  valid_ = true;
  if (frame.cursorVisible) {
    int column = frame.cursorColumn < 1 ? 1 : frame.cursorColumn > kScreenColumns ? kScreenColumns : frame.cursorColumn;
    int row = frame.cursorRow < 1 ? 1 : frame.cursorRow > kScreenRows ? kScreenRows : frame.cursorRow;
    moveTo(column, row, out);
    if (cursorShown_ != 1) out += "\x1b[?25h";
    cursorShown_ = 1;
  } else if (cursorShown_ != 0) {
    out += "\x1b[?25l";
    cursorShown_ = 0;
  }
}

int HostRenderer::lastUsedRow(const VideoMemory& video) {
  for (int row = kScreenRows; row >= 1; --row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      if (!blankGlyph(video[((row - 1) * kScreenColumns + column) * 2])) return row;
    }
  }
  return 0;
}

std::string HostRenderer::leaveSequence(const VideoMemory& video) {
  std::string out = "\x1b[0m\x1b[?25h\x1b[?7h";
  int row = lastUsedRow(video);
  out += "\x1b[";
  appendNumber(out, row < 1 ? 1 : row);
  out += ";1H";
  if (row >= 1) out += "\r\n";
  // The blank rows below, a program's background colour on them or not, are the shell's now.
  out += "\x1b[J";
  return out;
}

std::string rowAsText(const uint8_t* cells) {
  int end = kScreenColumns;
  while (end > 0 && blankGlyph(cells[(end - 1) * 2])) --end;
  std::string out;
  for (int column = 0; column < end; ++column) appendGlyph(out, cells[column * 2]);
  return out;
}

std::string screenAsText(const VideoMemory& video) {
  int lastRow = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    if (!rowAsText(&video[(row - 1) * kScreenColumns * 2]).empty()) lastRow = row;
  }
  std::string out;
  for (int row = 1; row <= lastRow; ++row) {
    out += rowAsText(&video[(row - 1) * kScreenColumns * 2]);
    out.push_back('\n');
  }
  return out;
}

}  // namespace korv
