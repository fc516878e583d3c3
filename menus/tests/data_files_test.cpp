// The data files as the build makes them: every hot key has a keyword entry and a place on the
// help screen, and the keyword screen leaves free the places the search writes to.
#include <gtest/gtest.h>

#include <string>

#include "menus/help_files.h"
#include "menus/keyword_file.h"
#include "platform/dos_files.h"
#include "platform/screen.h"

namespace korv {
namespace {

const std::string kBin = KORV_BIN;

// The hot keys, by the name a user types for them, and how the help screen writes them.
const struct Hotkey {
  // In capitals, because the table's words go to the search without keywordOf and the header line
  // must match exactly.
  const char* keyword;
  // Looked for as a case-sensitive part of the screen's text, so several keys may share one: F1
  // and F9 both use "F1-F9". The blank at the end of "Alt-F " keeps it from matching "Alt-F1".
  const char* onHelp;
} kHotkeys[] = {
    {"F1", "F1-F9"},       {"F9", "F1-F9"},         {"F10", "F10"},         {"HOME", "Home"},
    {"END", "End"},        {"PGUP", "PgUp"},        {"PGDN", "PgDn"},       {"INS", "Ins"},
    {"UP", "Arrows"},      {"CTRL-END", "Ctrl-End"}, {"CTRL-PGDN", "Ctrl-PgDn"}, {"CTRL-PGUP", "Ctrl-PgUp"},
    {"ALT-F1", "Alt-F1"},  {"ALT-F2", "Alt-F2"},    {"ALT-F3", "Alt-F3"},   {"ALT-F4", "Alt-F4"},
    {"ALT-F5", "Alt-F5"},  {"ALT-F6", "Alt-F6"},    {"ALT-F7", "Alt-F7"},   {"ALT-F8", "Alt-F8"},
    {"ALT-F9", "Alt-F9"},  {"ALT-F10", "Alt-F10"},  {"ALT-1", "Alt-1..0"},  {"ALT-0", "Alt-1..0"},
    {"ALT-=", "Alt-="},    {"ALT--", "Alt--"},      {"ALT-A", "Alt-A"},     {"ALT-B", "Alt-B"},
    {"ALT-C", "Alt-C"},    {"ALT-D", "Alt-D"},      {"ALT-E", "Alt-E"},     {"ALT-F", "Alt-F "},
    {"ALT-G", "Alt-G"},    {"ALT-H", "Alt-H"},      {"ALT-K", "Alt-K"},     {"ALT-L", "Alt-L"},
    {"ALT-M", "Alt-M"},    {"ALT-N", "Alt-N"},      {"ALT-O", "Alt-O"},     {"ALT-P", "Alt-P"},
    {"ALT-Q", "Alt-Q"},    {"ALT-R", "Alt-R"},      {"ALT-S", "Alt-S"},     {"ALT-T", "Alt-T"},
    {"ALT-V", "Alt-V"},    {"ALT-W", "Alt-W"},      {"ALT-X", "Alt-X"},     {"ALT-Z", "Alt-Z"},
};
// The features by word.
const char* const kFeatures[] = {"MENU", "HELP", "KEYWORDS", "DIAL", "CAPTURE", "UPLOAD", "DOWNLOAD", "SCROLLBACK",
                                 "SCRIPT", "MACRO", "SETUP", "EMULATION", "MODEM", "HANGUP", "CHAT", "MUSIC", "QWK",
                                 "DOORWAY", "SHELL", "EDITOR", "PRINT", "VIEW", "STATUS", "ZMODEM", "FASTSCREEN",
                                 "TRANSLATE", "EXIT", "LOG"};

// Opens the file anew for each word, because a search reads forward and has to begin at the first
// line. An empty result means either that the file did not open or that the keyword was not found.
std::optional<std::vector<std::string>> lookUp(std::string_view keyword) {
  TextFile reader;
  if (!reader.open(kBin + "/KEYWORDS.DAT")) return std::nullopt;
  return searchKeywords([&](std::string& line) { return reader.readLine(line, kKeywordLineLength); }, keyword);
}

TEST(DataFiles, EveryHotkeyAndFeatureHasAKeyword) {
  for (const Hotkey& h : kHotkeys) {
    auto text = lookUp(h.keyword);
    // Has to stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(text) << h.keyword;
    // A header followed directly by an end line is found but gives no lines, which the check above
    // would let through.
    EXPECT_FALSE(text->empty()) << h.keyword;
  }
  for (const char* word : kFeatures) EXPECT_TRUE(lookUp(word)) << word;
  // The way a user's typing goes: keywordOf turns "alt-h" into "ALT-H" before the search.
  EXPECT_TRUE(lookUp(keywordOf("alt-h")));
}

// Takes the even bytes, the characters, and skips the attributes. Rows are joined without a
// separator, so 4000 bytes give one string of 2000 characters.
std::string screenText(const VideoMemory& video) {
  std::string text;
  for (size_t i = 0; i < video.size(); i += 2) text += static_cast<char>(video[i]);
  return text;
}

TEST(DataFiles, TheHelpScreenListsEveryHotkey) {
  VideoMemory help{};
  ASSERT_EQ(readScreenFile(kBin + "/KORVHELP.SCN", help), ScreenFileRead::Loaded);
  // Checks the length on disk as well as the load: 80 columns * 25 rows * 2 bytes = 4000.
  EXPECT_EQ(readFileBytes(kBin + "/KORVHELP.SCN")->size(), 4000u);
  std::string text = screenText(help);
  for (const Hotkey& h : kHotkeys) EXPECT_NE(text.find(h.onHelp), std::string::npos) << h.onHelp;
  // The bottom row is the thank-you line's: cyan under it.
  for (int column = 22; column <= 55; ++column) EXPECT_EQ(help[static_cast<size_t>((24 * 80 + column - 1) * 2 + 1)] >> 4, 3);
}

TEST(DataFiles, TheKeywordScreenLeavesTheSearchsPlacesFree) {
  VideoMemory video{};
  ASSERT_EQ(readScreenFile(kBin + "/KEYWORDS.SCN", video), ScreenFileRead::Loaded);
  auto blank = [&](int column, int row) {
    size_t cell = static_cast<size_t>(((row - 1) * 80 + column - 1) * 2);
    // The mask keeps only the background bits, so any foreground colour passes: 0x07 & 0x70 is 0,
    // while 0x17 & 0x70 is 0x10 and fails.
    return video[cell] == ' ' && (video[cell + 1] & 0x70) == 0;  // a blank on black
  };
  for (int column = 55; column <= 80; ++column) EXPECT_TRUE(blank(column, 2)) << column;
  // Fifteen rows of 76 columns; columns 1, 2, 79 and 80 are not tested, so the screen may have a
  // frame there. A failure prints column and row, and the loop goes on to report the other
  // occupied cells.
  for (int row = 4; row <= 18; ++row) {
    for (int column = 3; column <= 78; ++column) EXPECT_TRUE(blank(column, row)) << column << "," << row;
  }
  // These two rows must be blank over their whole width, edges included.
  for (int row : {20, 21}) {
    for (int column = 1; column <= 80; ++column) EXPECT_TRUE(blank(column, row)) << column << "," << row;
  }
}

}  // namespace
}  // namespace korv
