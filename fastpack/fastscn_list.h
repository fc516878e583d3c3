#pragma once
// FASTSCN.DAT, the list of FastScreens: text lines in pairs, the trigger (a screen ID) and the
// name of the screen file that holds the stored menu. The packet installer appends pairs; the
// terminal reads the list at start-up. Both sides use this file so that they agree on the layout.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace korv::fastpack {

inline constexpr std::string_view kFastScreenListFile = "FASTSCN.DAT";
inline constexpr std::string_view kScreenFilePrefix = "FASTSCN.";
// The terminal's table has room for 30 FastScreens, two lines each.
inline constexpr int kMaxFastScreens = 30;
inline constexpr int kMaxFastScreenLines = kMaxFastScreens * 2;
// Triggers and screen file names are read up to this many characters; the rest of a line is
// ignored.
inline constexpr size_t kFastScreenFieldLength = 12;
inline constexpr size_t kScreenIdLength = 12;

// A screen ID is a line of FASTSCN.DAT, so it may hold no control character: a line end inside
// one would split the pair and shift every later pair, and a Ctrl-Z or NUL would end the list
// for its readers. The packet maker only draws codes 33 to 255.
inline constexpr unsigned char kFirstScreenIdCode = 33;
[[nodiscard]] inline bool isValidScreenId(std::string_view id) {
  if (id.size() != kScreenIdLength) return false;
  for (char c : id) {
    if (static_cast<unsigned char>(c) < kFirstScreenIdCode) return false;
  }
  return true;
}

struct FastScreen {
  std::string trigger;     // compared exactly, case matters; an empty one never triggers
  std::string screenFile;  // a file name in the current directory
};

struct FastScreenTable {
  std::array<FastScreen, kMaxFastScreens> entries;
  int count = 0;
};

// "FASTSCN." and the entry number: the screen file of entry `number` (1 to 30).
[[nodiscard]] std::string screenFileName(int number);

// The number a new entry gets when the list already has `lineCount` lines (rounded down, so a
// list with an odd line count still numbers on from its complete pairs).
[[nodiscard]] inline int nextEntryNumber(long lineCount) { return static_cast<int>(lineCount / 2 + 1); }
[[nodiscard]] inline bool listIsFull(long lineCount) { return lineCount >= kMaxFastScreenLines; }

// The two lines appended for a new entry, each ended by CR LF.
[[nodiscard]] std::string formatEntry(std::string_view screenId, int number);

// Builds the table from the list's lines. `nextLine` gives the next line (without its end) and
// returns false at the end of the file. A trigger line without a file-name line after it is
// dropped. Reading stops after 30 pairs: the list is never written longer, and the table has no
// room for more.
using LineSource = std::function<bool(std::string& line)>;
[[nodiscard]] FastScreenTable parseFastScreenList(const LineSource& nextLine);

// Reads FASTSCN.DAT from a host path; a file that does not open gives an empty table.
[[nodiscard]] FastScreenTable loadFastScreenList(const std::string& hostPath);

// The number of lines of the text file at `hostPath`, counted as the terminal's reader counts
// them (CR LF, LF or CR ends a line; a last line without an end counts). -1 when it does not open.
[[nodiscard]] long countLines(const std::string& hostPath);

// DOS editors end a text file with Ctrl-Z, and the list's readers stop there, so a pair appended
// after it would never be seen. Cuts the file at its first Ctrl-Z (what follows it is never read).
// False when the file exists and cannot be cut.
[[nodiscard]] bool cutAtEndOfFileMark(const std::string& hostPath);

// True when the file at `hostPath` is not empty and its last byte is not a line end, so that an
// appended line would be glued onto its last line.
[[nodiscard]] bool lacksFinalLineEnd(const std::string& hostPath);

}  // namespace korv::fastpack
