/*
 * Draws a framed box straight into video memory and keeps the latest progress lines in it. The
 * constructor paints the frame and title; afterwards line either replaces the newest kept line or
 * appends one, and draw repaints the whole inside from lines_. Text passes through shown on its
 * way to a cell, so control characters appear as "?". Writing cells does not announce itself, so
 * both the constructor and draw finish with touch.
 */
#include "transfer/transfer_progress.h"

#include <algorithm>

namespace korv {
namespace {

constexpr uint8_t kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kBottomRight = 188;
constexpr uint8_t kHorizontal = 205, kVertical = 186;

// Columns and rows count from 1 and a cell is two bytes, character then attribute. On an 80-column
// screen column 6, row 9 is byte (8 * 80 + 5) * 2 = 1290. Nothing is clipped, so callers must stay
// on the screen.
void put(Screen& screen, int column, int row, uint8_t c, uint8_t attr) {
  VideoMemory& video = screen.video();
  size_t at = static_cast<size_t>(((row - 1) * kScreenColumns + (column - 1)) * 2);
  video[at] = c;
  video[at + 1] = attr;
}

// A child's byte as a cell: control characters become "?".
uint8_t shown(char c) {
  auto b = static_cast<uint8_t>(c);
  return b < 32 || b == 127 ? '?' : b;
}

size_t firstDigit(std::string_view text) { return text.find_first_of("0123456789"); }

}  // namespace

bool progressUpdates(std::string_view previous, std::string_view next) {
  // Numbers are often right-aligned, so the blanks before the first digit do not count.
  auto label = [](std::string_view text) {
    std::string_view head = text.substr(0, firstDigit(text));
    // A head of blanks alone gives npos, and npos + 1 wraps to 0, so the label is empty.
    return head.substr(0, head.find_last_not_of(' ') + 1);
  };
  return firstDigit(previous) != std::string_view::npos && firstDigit(next) != std::string_view::npos &&
         label(previous) == label(next);
}

TransferProgress::TransferProgress(Screen& screen, std::string_view title) : screen_(screen) {
  const TextWindow& box = kProgressBox;
  for (int row = box.top; row <= box.bottom; ++row) {
    for (int column = box.left; column <= box.right; ++column) {
      bool top = row == box.top, bottom = row == box.bottom, left = column == box.left, right = column == box.right;
      uint8_t c = ' ';
      // Later assignments win: the sides overwrite the horizontal edge, and the corners overwrite
      // both.
      if (top || bottom) c = kHorizontal;
      if (left || right) c = kVertical;
      if (top && left) c = kTopLeft;
      if (top && right) c = kTopRight;
      if (bottom && left) c = kBottomLeft;
      if (bottom && right) c = kBottomRight;
      put(screen, column, row, c, top || bottom || left || right ? kProgressFrameAttr : kProgressTextAttr);
    }
  }
  std::string heading = " " + std::string(title.substr(0, kWidth - 2)) + " ";
  // Centres over the full box width of 70: "Zmodem download" with its blanks is 17 long, so it
  // starts at 6 + 53 / 2 = 32.
  int column = box.left + (box.right - box.left + 1 - static_cast<int>(heading.size())) / 2;
  for (char c : heading) put(screen, column++, box.top, shown(c), kProgressFrameAttr);
  screen.touch();
}

void TransferProgress::line(std::string_view text) {
  std::string kept(text.substr(0, kWidth));
  if (!lines_.empty() && progressUpdates(lines_.back(), kept)) {
    lines_.back() = std::move(kept);
  } else {
    // The box holds six lines (16 - 9 - 1); the oldest goes before a seventh is added.
    if (lines_.size() == static_cast<size_t>(kLines)) lines_.erase(lines_.begin());
    lines_.push_back(std::move(kept));
  }
  draw();
}

void TransferProgress::draw() {
  const TextWindow& box = kProgressBox;
  for (int i = 0; i < kLines; ++i) {
    int row = box.top + 1 + i;
    // Rows without a line are painted as blanks.
    std::string_view text = static_cast<size_t>(i) < lines_.size() ? std::string_view(lines_[static_cast<size_t>(i)])
                                                                    : std::string_view();
    for (int x = 0; x < kWidth; ++x) {
      uint8_t c = static_cast<size_t>(x) < text.size() ? shown(text[static_cast<size_t>(x)]) : ' ';
      put(screen_, box.left + 2 + x, row, c, kProgressTextAttr);
    }
  }
  screen_.touch();
}

}  // namespace korv
