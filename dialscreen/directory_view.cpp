/*
 * Reads the entries around the current one and paints the whole screen cell by cell into video
 * memory. readVisibleEntries and drawDirectory work out the first row's entry number in the same
 * way, so the entries passed in must have been read for the same current as the view's. Drawing
 * goes in layers: blanks, title and list rows, help lines, arrow and number, then the bar's
 * highlight over whatever its row holds. put writes cells directly, so the cursor and the text
 * attribute are set at the end.
 */
#include "dialscreen/directory_view.h"

#include <string>

#include "dialing/directory_format.h"
#include "platform/screen.h"

namespace korv {

namespace {

constexpr int kBlue = 1;
constexpr int kBrightWhite = 15;
constexpr int kBlink = 16;  // added to a colour, as the console's colour constants do
constexpr uint8_t kDoubleLine = 205;
constexpr int kNameColumn = 6;
constexpr int kNumberColumn = 45;
constexpr int kScriptColumn = 60;
constexpr int kArrowColumn = 73;
constexpr int kBarNumberColumn = 76;
// Added to every attribute of the bar's row: blue background becomes light grey.
constexpr uint8_t kBarHighlight = 0x60;

// The attribute that textColor(color) then textBackground(background) leave.
uint8_t attribute(int color, int background) {
  Screen scratch;
  scratch.textColor(color);
  scratch.textBackground(background);
  return scratch.textAttr();
}

// Puts text into video memory from screen column `column` of `row`, cut at the right edge.
// Returns the column after the last cell written.
int put(Screen& screen, int column, int row, std::string_view text, uint8_t attr) {
  VideoMemory& video = screen.video();
  for (char c : text) {
    // Columns count from 1, so text that fills the row returns the column just past the right
    // edge.
    if (column > kScreenColumns) break;
    size_t cell = (static_cast<size_t>(row - 1) * kScreenColumns + static_cast<size_t>(column - 1)) * 2;
    video[cell] = static_cast<uint8_t>(c);
    video[cell + 1] = attr;
    ++column;
  }
  return column;
}

// A field at column 45 or 60: the literal prefix and suffix stay, an exact "0" is left out.
std::string shownField(std::string_view prefix, const std::string& value, std::string_view suffix) {
  std::string out(prefix);
  if (value != "0") out += value;
  out += suffix;
  return out;
}

// The order of the fields matters: a name longer than 39 characters runs past column 44, and the
// fields put after it cover it from column 45 on, as far as their own text reaches.
void drawRow(Screen& screen, int row, int n, const DialEntry& e, const DirectoryView& view) {
  uint8_t option = attribute(view.optionColor, kBlue);
  uint8_t value = attribute(view.valueColor, kBlue);
  put(screen, 1, row, std::to_string(n), option);
  put(screen, 4, row, "> ", option);
  put(screen, kNameColumn, row, e.name, value);
  if (view.moreView) {
    put(screen, kNumberColumn, row, shownField("COM ", e.comPort, ""), value);
    put(screen, kScriptColumn, row, shownField("", e.baud, " Baud"), value);
  } else {
    put(screen, kNumberColumn, row, shownField("", e.number, ""), value);
    put(screen, kScriptColumn, row, shownField("", e.script, ""), value);
  }
}

}  // namespace

VisibleEntries readVisibleEntries(ByteSource& directory, int current) {
  VisibleEntries entries;
  DirectoryLines lines(directory);
  int first = current - (kDirectoryBarRow - kDirectoryFirstListRow);
  // For current 10, first is 3 and the lines of entries 1 and 2 are skipped; for current 1, first
  // is -6, the bound is negative and nothing is skipped.
  for (int skip = 0; skip < kLinesPerEntry * (first - 1); ++skip) lines.skipLine();
  for (int i = 0; i < kDirectoryListRows; ++i) {
    int n = first + i;
    // Rows outside the directory consume no lines, so for current 1 the first read, at i = 7,
    // still gets entry 1.
    if (n >= 1 && n <= kDirectoryEntries) entries[static_cast<size_t>(i)] = readEntryWhole(lines);
  }
  return entries;
}

void drawDirectory(Screen& screen, const DirectoryView& view, const VisibleEntries& entries) {
  uint8_t option = attribute(view.optionColor, kBlue);
  VideoMemory& video = screen.video();
  for (size_t i = 0; i < video.size(); i += 2) {
    video[i] = ' ';
    video[i + 1] = option;
  }
  put(screen, 25, kDirectoryTitleRow, kDirectoryTitle, option);
  std::string doubleLine(kScreenColumns, static_cast<char>(kDoubleLine));
  put(screen, 1, kDirectoryFirstListRow - 1, doubleLine, option);

  int first = view.current - (kDirectoryBarRow - kDirectoryFirstListRow);
  for (int i = 0; i < kDirectoryListRows; ++i) {
    const auto& entry = entries[static_cast<size_t>(i)];
    if (entry) drawRow(screen, kDirectoryFirstListRow + i, first + i, *entry, view);
  }

  put(screen, 1, kDirectoryLastListRow + 1, doubleLine, option);
  put(screen, 1, kDirectoryHelpRow, kDirectoryHelp1, option);
  put(screen, 1, kDirectoryHelpRow + 1, kDirectoryHelp2, option);

  // Put after the rows, to cover a script field that reaches this far, and before the highlight,
  // which gives these cells the bar's background too.
  put(screen, kArrowColumn, kDirectoryBarRow, "<--", attribute(kBrightWhite + kBlink, kBlue));
  int end = put(screen, kBarNumberColumn, kDirectoryBarRow, std::to_string(view.current),
                attribute(kBrightWhite, kBlue));
  // This adds to the attributes already there, so it must run once and after everything else on
  // the row: bright white on blue, 0x1F, becomes 0x7F.
  for (int column = 1; column <= kScreenColumns; ++column) {
    size_t cell = (static_cast<size_t>(kDirectoryBarRow - 1) * kScreenColumns + static_cast<size_t>(column - 1)) * 2;
    video[cell + 1] = static_cast<uint8_t>(video[cell + 1] + kBarHighlight);
  }

  screen.setTextAttr(option);
  screen.gotoXY(end, kDirectoryBarRow);
  screen.touch();
}

}  // namespace korv
