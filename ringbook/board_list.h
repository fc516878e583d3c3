#pragma once
// Board lists in the INI style that today's terminals and the monthly telnet board lists use:
//
//     ; a comment (or "#")
//     [Board name]
//     ConnectionType = telnet        (telnet, ssh or raw; telnet when left out)
//     Address = bbs.example.org:2323 (the port may be given here ...)
//     Port = 2323                    (... or here, which wins; else 23, or 22 for ssh)
//     Comment = anything
//
// Keys in any case, blanks around "=" and values ignored, CR LF or LF, unknown keys ignored. A
// section is one board; one without an address, with a port that is no number from 1 to 65535,
// with a connection type other than the three, or with an empty name is skipped and counted, as
// is a line in a section that is neither a key nor a comment, and a header without its "]". Text before the first section is
// skipped. Names and comments that are UTF-8 come back as CP437 (modem_utf8.h); others are kept
// as bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modem/modem_phone_book.h"

namespace korv {

struct Board {
  std::string name;
  CallProtocol protocol = CallProtocol::kTelnet;
  std::string host;
  uint16_t port = 23;
  std::string comment;
  bool operator==(const Board&) const = default;
};

struct BoardList {
  std::vector<Board> boards;
  int skipped = 0;  // sections that were no usable board
};

[[nodiscard]] BoardList parseBoardList(std::string_view text);

}  // namespace korv
