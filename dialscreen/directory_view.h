#pragma once
// What the dialing directory screen shows: fifteen entries around the current one, in the normal
// view (number and script) or the more view (port and bit rate), with the bar on the middle row.
//
// The screen is drawn whole after every key or click, from the directory file read afresh, so a
// change the directory editor made shows at once.

#include <array>
#include <optional>
#include <string_view>

#include "dialing/dial_entry.h"
#include "dialing/directory_format.h"

namespace korv {

class Screen;

// Rows of the screen (from 1).
constexpr int kDirectoryTitleRow = 2;
constexpr int kDirectoryFirstListRow = 4;   // entry current - 7
constexpr int kDirectoryBarRow = 11;        // the current entry
constexpr int kDirectoryLastListRow = 18;   // entry current + 7
constexpr int kDirectoryListRows = kDirectoryLastListRow - kDirectoryFirstListRow + 1;  // 15
constexpr int kDirectoryHelpRow = 20;

inline constexpr std::string_view kDirectoryTitle = "Korvalin Plus Dialing Directory";
inline constexpr std::string_view kDirectoryHelp1 = "Esc = exit. Page Up or Page Down. Arrow Keys and mouse.";
inline constexpr std::string_view kDirectoryHelp2 = "Enter = dial. Space = more.   S = Search. ALT E = edit.";
inline constexpr std::string_view kNoDirectoryMessage = "No DIALING.DIR found, use RINGBOOK /F to create.";

// The entries of rows 4 to 18; an entry number outside 1 to 300 has none.
using VisibleEntries = std::array<std::optional<DialEntry>, kDirectoryListRows>;

// Reads the rows' entries from the start of the directory data: the lines before entry
// current - 7 are skipped, then five whole lines an entry; nothing is read for rows outside the
// directory. Lines missing at the end read as empty.
[[nodiscard]] VisibleEntries readVisibleEntries(ByteSource& directory, int current);

struct DirectoryView {
  int current = 1;  // 1 to 300
  bool moreView = false;
  int optionColor = 0;  // setupOptionColor
  int valueColor = 0;   // setupValueColor
};

// Draws the whole screen into video memory, over the whole screen whatever the window. A field
// that would pass the right edge is cut there: one row never spills into the next. Leaves the
// cursor behind the bar's entry number and the text attribute at the option colour on blue.
void drawDirectory(Screen& screen, const DirectoryView& view, const VisibleEntries& entries);

}  // namespace korv
