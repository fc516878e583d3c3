// Any bytes as a board list: every board read is usable, CR LF reads as LF does, and importing
// the boards writes phone-book lines that dial each one, twice over without a doubled line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ringbook/board_import.h"
#include "ringbook/board_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  korv::BoardList list = korv::parseBoardList(text);
  for (const korv::Board& b : list.boards) {
    if (b.name.empty() || b.host.empty() || b.port == 0) std::abort();
    if (b.name.find_first_of("\r\n") != std::string::npos || b.host.find_first_of(" \t\r\n#") != std::string::npos)
      std::abort();
  }
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  korv::BoardList again = korv::parseBoardList(crlf);
  if (again.boards != list.boards || again.skipped != list.skipped) std::abort();

  korv::Directory directory = korv::startDirectory();
  korv::BoardImport first = korv::importBoards(list.boards, directory, "");
  for (const korv::DialEntry& e : directory) {
    if (e.number.empty()) continue;
    std::optional<korv::CallTarget> target = korv::lookUpNumber(first.phoneBook, e.number);
    if (!target) std::abort();
  }
  korv::BoardImport second = korv::importBoards(list.boards, directory, first.phoneBook);
  if (second.phoneBook.size() != first.phoneBook.size() || second.added != 0) std::abort();
  return 0;
}
