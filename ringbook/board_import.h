#pragma once
// Putting a board list into the dialing directory and the modem's phone book.
//
// Each board gets a number of its own, "700-0001" upward, skipping every number the directory or
// the phone book already uses, and a phone-book line that maps it to the board:
//     700-0001 = bbs.example.org:2323 telnet  # board list: Name; Comment
// The comment marks the lines an import wrote. A board that an earlier import already gave a line
// (same protocol, host and port) keeps its number: its line and its directory entry are brought
// up to date in place, so importing the same list twice adds nothing. A new board takes the first
// free directory entry (empty name and number); when none is left it is left out and gets no
// line. Every other line of the phone book stays as it was, in its place.

#include <string>
#include <string_view>
#include <vector>

#include "dialing/dial_entry.h"
#include "ringbook/board_list.h"

namespace korv {

struct BoardImport {
  int added = 0;     // boards new to the directory
  int updated = 0;   // boards an earlier import had brought
  int leftOut = 0;   // boards for which the directory had no free entry
  std::string phoneBook;  // the phone book's new text
};

constexpr std::string_view kBoardListMark = "# board list: ";

[[nodiscard]] BoardImport importBoards(const std::vector<Board>& boards, Directory& directory,
                                       std::string_view phoneBook);

}  // namespace korv
