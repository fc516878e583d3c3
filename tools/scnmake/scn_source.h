#pragma once
// The readable sources of the terminal's data files, turned into the bytes the terminal reads.
//
// A screen source is a UTF-8 text of at most 25 lines, one screen row each, with colour marks:
// "{XX}" (two hexadecimal digits) or "{yellow on blue}" (foreground and background names, or a
// foreground name alone, which keeps the background) sets the attribute of the cells that follow,
// also on later rows; "{{" is a "{". Every character must have a glyph in the PC character set.
// A row shorter than 80 cells is filled with blanks in the attribute in force at its end; missing
// rows are blank in the last attribute. The result is the 4000 bytes of a screen file.
//
// A keyword source is the text of KEYWORDS.DAT written readably: "@WORD" is a header line (the
// byte 20 and the word, which must be in capital letters, as the search turns what the user types
// into capitals), "@@" ends an entry (a line of the byte 24), "#" at the start of a line is a
// comment; every other line is entry text. Lines end in CR LF in the result.

#include <optional>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace korv::scnmake {

// The screen, or nothing with `error` saying which row and what is wrong.
std::optional<VideoMemory> screenFromSource(std::string_view source, std::string& error);

// The text window the terminal shows an entry's lines in.
constexpr int kKeywordTextWidth = 76;
constexpr int kKeywordTextRows = 15;

// The bytes of KEYWORDS.DAT, or nothing with `error` (a header in small letters, an entry without
// text, a text line wider than the window or an entry longer than it, a character without glyph).
std::optional<std::string> keywordsFromSource(std::string_view source, std::string& error);

}  // namespace korv::scnmake
