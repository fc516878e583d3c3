#include "ringbook/board_list.h"

#include <optional>

#include "platform/line_socket.h"
#include "modem/modem_utf8.h"
#include "platform/text_case.h"

namespace korv {
namespace {

bool validUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<uint8_t>(text[i]);
    size_t n = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A control character inside a name would break the directory's lines: it becomes a blank.
std::string toCp437(std::string_view text) {
  std::string out;
  if (validUtf8(text)) {
    Utf8ToCp437 decoder;
    decoder.decode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
  } else {
    out = std::string(text);
  }
  for (char& c : out)
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = ' ';
  return out;
}

bool plainHost(std::string_view host) {
  for (char c : host) {
    auto b = static_cast<uint8_t>(c);
    // An IPv6 literal cannot be written back as host:port in the phone book: such a board is
    // skipped, as is a host with a blank, a control character or the phone book's own marks.
    if (b <= 0x20 || b >= 0x7F || std::string_view("#=@/:").find(c) != std::string_view::npos) return false;
  }
  return !host.empty();
}

// One section as read, before it is judged.
struct Section {
  std::string name;
  std::string type, address, port, comment;
  bool badLine = false;
};

std::optional<Board> judge(const Section& s) {
  if (s.badLine || trim(s.name).empty() || s.address.empty()) return std::nullopt;
  Board board;
  board.name = toCp437(trim(s.name));
  board.comment = toCp437(s.comment);
  if (!s.type.empty()) {
    std::optional<CallProtocol> p = protocolNamed(s.type);
    if (!p) return std::nullopt;
    board.protocol = *p;
  }
  std::string host;
  uint16_t port = 0;
  if (!splitHostPort(s.address, defaultPort(board.protocol), host, port)) return std::nullopt;
  if (!plainHost(host)) return std::nullopt;
  if (!s.port.empty()) {
    if (s.port.size() > 5 || s.port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    long value = std::stol(s.port);
    if (value < 1 || value > 65535) return std::nullopt;
    port = static_cast<uint16_t>(value);
  }
  board.host = host;
  board.port = port;
  return board;
}

}  // namespace

BoardList parseBoardList(std::string_view text) {
  BoardList list;
  std::optional<Section> section;
  auto close = [&] {
    if (!section) return;
    if (std::optional<Board> board = judge(*section)) {
      list.boards.push_back(std::move(*board));
    } else {
      ++list.skipped;
    }
    section.reset();
  };
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // A header without its closing bracket starts a section that is no board, rather than
      // spoiling the one before it.
      close();
      section = Section{};
      section->name = std::string(line.substr(1, line.size() - 2));
      section->badLine = line.back() != ']';
      continue;
    }
    if (!section) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      section->badLine = true;
      continue;
    }
    std::string key = lower(trim(line.substr(0, eq)));
    std::string value(trim(line.substr(eq + 1)));
    if (key == "connectiontype") section->type = value;
    else if (key == "address") section->address = value;
    else if (key == "port") section->port = value;
    else if (key == "comment") section->comment = value;
  }
  close();
  return list;
}

}  // namespace korv
