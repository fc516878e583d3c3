/*
 * Plays the view model's steps on the text screen, between saving the terminal's screen and
 * putting it back. Keys become steps in the view, and each step becomes a one-row scroll of the
 * text window and one row written straight into video memory. The scrolls rely on the window being
 * rows 2 to 24, so it has to be set again after anything else has changed it.
 */
#include "viewing/scrollback_viewer.h"

#include <cstring>
#include <string>

namespace korv {

namespace {
constexpr uint8_t kShade = 176;  // the light shade block
constexpr int kFirstViewRow = 2, kLastViewRow = 24;

// Writes text into a screen row cell by cell in one attribute, from column 1.
void putCells(Screen& screen, int row, const std::string& text, uint8_t attr) {
  // Rows count from 1, the video bytes from 0. Cells are written directly, so neither the window
  // nor the cursor matters here.
  uint8_t* cell = screen.video().data() + static_cast<size_t>(row - 1) * ScrollbackBuffer::kRowBytes;
  for (size_t i = 0; i < text.size() && i < static_cast<size_t>(kScreenColumns); ++i) {
    cell[2 * i] = static_cast<uint8_t>(text[i]);
    cell[2 * i + 1] = attr;
  }
  screen.touch();
}

std::string shades(int count) { return std::string(static_cast<size_t>(count), static_cast<char>(kShade)); }
}  // namespace

void ScrollbackViewer::open() {
  // All four are taken before the window, attribute and cells change below; close() needs them as
  // the terminal left them.
  saved_ = screen_.video();
  savedX_ = screen_.whereX();
  savedY_ = screen_.whereY();
  savedAttr_ = screen_.textAttr();

  // The whole screen is the window for a moment, so that clearing reaches the two frame rows as
  // well.
  screen_.setWindow(1, 1, kScreenColumns, kScreenRows);
  screen_.setTextAttr(kViewAttr);
  screen_.clearWindow();
  putCells(screen_, 1, shades(29) + "Korvalin Plus Scrollback" + shades(27), kFrameAttr);
  // 79 characters: the last cell is left alone, as writing it would have scrolled the screen.
  putCells(screen_, kScreenRows, shades(8) + "Up, Down, Page Up, Page Down, Mousequote, Escape, ALT L, ALT C " + shades(8),
           kFrameAttr);
  // Must come before the opening steps: they scroll the window, and the frame rows have to stay
  // outside it.
  resumeView();
  // The 24 steps take the top from 400 to 376, so rows 376 to 398 show and the newest line, 399,
  // is one Down away.
  for (int i = 0; i < ScrollbackView::kOpeningUpSteps; ++i) carryOut(view_.up());
}

ScrollbackCommand ScrollbackViewer::handleKey(Key key) {
  const ScrollbackCommand command = scrollbackCommand(key);
  switch (command) {
    case ScrollbackCommand::up: carryOut(view_.up()); break;
    case ScrollbackCommand::down: carryOut(view_.down()); break;
    // A page is 23 key steps, not 23 rows: passing the marker takes an extra row. From top 10 a
    // Page Up ends at 387, which is 24 rows back.
    case ScrollbackCommand::pageUp:
      for (int i = 0; i < kScrollbackViewRows; ++i) carryOut(view_.up());
      break;
    case ScrollbackCommand::pageDown:
      for (int i = 0; i < kScrollbackViewRows; ++i) carryOut(view_.down());
      break;
    // Dumps and leave change nothing here; the caller acts on the returned command.
    default: break;
  }
  return command;
}

void ScrollbackViewer::resumeView() {
  screen_.setWindow(1, kFirstViewRow, kScreenColumns, kLastViewRow);
  screen_.setTextAttr(kViewAttr);
}

void ScrollbackViewer::close(const TextWindow& terminalWindow) {
  // The window is set before the cursor is moved, as the position was read with the terminal's own
  // window in force.
  screen_.setWindow(terminalWindow.left, terminalWindow.top, terminalWindow.right, terminalWindow.bottom);
  screen_.video() = saved_;
  screen_.touch();
  screen_.gotoXY(savedX_, savedY_);
  screen_.setTextAttr(savedAttr_);
}

void ScrollbackViewer::carryOut(const ScrollbackSteps& steps) {
  // The view is never redrawn whole: each step scrolls it one row and copies one row in.
  for (int i = 0; i < steps.count; ++i) {
    const ScrollbackStep& step = steps.steps[static_cast<size_t>(i)];
    if (step.atTop) {
      // The scroll goes first, moving the row at this edge inwards; writing first would overwrite
      // that row and then scroll the new one away from the edge.
      screen_.scrollDown(1);
      putRow(kFirstViewRow, step.row);
    } else {
      screen_.scrollUp(1);
      putRow(kLastViewRow, step.row);
    }
  }
}

void ScrollbackViewer::putRow(int screenRow, int cycleRow) {
  uint8_t* cell = screen_.video().data() + static_cast<size_t>(screenRow - 1) * ScrollbackBuffer::kRowBytes;
  // Has to be caught before the slot is worked out: row 400 would wrap to the slot of the oldest
  // line. The text is padded to the full width so that the whole row takes the marker's colour.
  if (cycleRow == kScrollbackMarker) {
    std::string text(28, ' ');
    text += "Top/bottom";
    text.resize(kScreenColumns, ' ');
    putCells(screen_, screenRow, text, kMarkerAttr);
    return;
  }
  if (ring_.allocated()) {
    // Copies characters and attributes together, so a line keeps its colours. With nextSlot 5, row
    // 0 comes from slot 5 and row 399 from slot 4.
    std::memcpy(cell, ring_.slot(scrollbackSlot(cycleRow, ring_.nextSlot())), ScrollbackBuffer::kRowBytes);
  } else {
    std::memset(cell, 0, ScrollbackBuffer::kRowBytes);
  }
  screen_.touch();
}

}  // namespace korv
