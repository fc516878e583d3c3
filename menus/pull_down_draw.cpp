/*
 * Writes characters and attributes straight into video memory, two bytes a cell. Text goes down
 * first and the highlights are painted over it, changing attributes only, so the order of the
 * calls decides which colour a cell ends with. For the same reason drawMenu draws the bar before
 * the box.
 */
#include "menus/pull_down_draw.h"

#include <string_view>

namespace korv {
namespace {

// "≡" (240) and the down arrows (25) in the PC character set.
constexpr std::string_view kBar = "  \xF0  File\x19  Dial  Setup\x19  Emulation  Toggles\x19 ";
// The model's last bar span ends at column 46; another length would put the title and highlights
// out of step with the text.
static_assert(kBar.size() == 46);
constexpr std::string_view kTitle = "Korvalin Plus Menu ";

// Columns and rows count from 1 and are not checked: column 5 on row 2 is byte (80 + 4) * 2 = 168.
void put(VideoMemory& video, int column, int row, uint8_t ch, uint8_t attr) {
  size_t cell = static_cast<size_t>(((row - 1) * kScreenColumns + column - 1) * 2);
  video[cell] = ch;
  video[cell + 1] = attr;
}

void paint(VideoMemory& video, int first, int last, int row, uint8_t attr) {
  for (int column = first; column <= last; ++column) {
    video[static_cast<size_t>(((row - 1) * kScreenColumns + column - 1) * 2 + 1)] = attr;
  }
}

void text(VideoMemory& video, int column, int row, std::string_view glyphs, uint8_t attr) {
  for (char c : glyphs) put(video, column++, row, static_cast<uint8_t>(c), attr);
}

}  // namespace

void drawMenuBar(VideoMemory& video, BarItem selected) {
  text(video, 1, 1, kBar, kMenuText);
  text(video, static_cast<int>(kBar.size()) + 1, 1, kTitle, kMenuTitle);
  // The title ends at column 46 + 19 = 65, so blanks fill 66 to 80.
  for (int column = static_cast<int>(kBar.size() + kTitle.size()) + 1; column <= kScreenColumns; ++column) {
    put(video, column, 1, ' ', kMenuText);
  }
  for (int item = 0; item < kBarItems; ++item) {
    int column = barSpan(static_cast<BarItem>(item)).letterColumn;
    paint(video, column, column, 1, kMenuLetter);
  }
  // Painted after the letters, so the selected item's letter takes the highlight's colour.
  BarSpan span = barSpan(selected);
  paint(video, span.first, span.last, 1, kMenuHighlight);
}

void drawMenuBox(VideoMemory& video, MenuState box, int entry) {
  const BoxLayout& layout = boxLayout(box);
  paint(video, layout.barFirst, layout.barLast, 1, kMenuHighlight);
  for (int i = 0; i < layout.count; ++i) {
    const BoxEntry& e = layout.entries[i];
    text(video, layout.left, i + 2, e.text, kMenuText);
    paint(video, e.letterColumn, e.letterColumn, i + 2, kMenuLetter);
  }
  // The model asserts that a box's entries share one width, so the first gives the border's.
  const int width = static_cast<int>(layout.entries[0].text.size());
  const int border = layout.count + 2;
  put(video, layout.left, border, 0xC0, kMenuText);
  for (int column = layout.left + 1; column < layout.left + width - 1; ++column) put(video, column, border, 0xC4, kMenuText);
  put(video, layout.left + width - 1, border, 0xD9, kMenuText);
  paint(video, layout.highlightFirst, layout.highlightLast, entry + 2, kMenuHighlight);
}

void drawMenu(VideoMemory& video, const PullDownMenu& menu) {
  drawMenuBar(video, menu.selected());
  // boxLayout answers any other state with the File box, so Bar and Closed must be kept out here.
  if (menu.state() != MenuState::Bar && menu.state() != MenuState::Closed) drawMenuBox(video, menu.state(), menu.boxEntry());
}

}  // namespace korv
