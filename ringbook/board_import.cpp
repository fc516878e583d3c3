/*
 * Merges a list of boards into the dialing directory, changed in place, and into the phone book,
 * returned as new text. The phone book is split into lines, and the numbers in use are gathered
 * from it and from the directory before any number is given out. Each board then either refreshes
 * the line known for its address or takes a free entry and a new number, and the lines are joined
 * again at the end.
 */
#include "ringbook/board_import.h"

#include <map>
#include <optional>
#include <set>

#include "platform/text_case.h"

namespace korv {
namespace {

constexpr int kFirstNumber = 1, kLastNumber = 9999;

// The host is lower-cased, so two spellings that differ only in case are one board.
std::string addressKey(CallProtocol protocol, std::string_view host, uint16_t port) {
  return std::string(protocolName(protocol)) + " " + lower(host) + " " + std::to_string(port);
}

// `n` must not exceed 9999, or the count of padding zeros would wrap. 42 becomes "700-0042".
std::string numberText(int n) {
  std::string digits = std::to_string(n);
  return "700-" + std::string(4 - digits.size(), '0') + digits;
}

// Line breaks in the comment become blanks, since one would split the entry into two phone book
// lines.
std::string lineFor(const std::string& number, const Board& board) {
  std::string comment = board.name + (board.comment.empty() ? "" : "; " + board.comment);
  for (char& c : comment)
    if (c == '\r' || c == '\n') c = ' ';
  return number + " = " + board.host + ":" + std::to_string(board.port) + " " +
         std::string(protocolName(board.protocol)) + "  " + std::string(kBoardListMark) + comment;
}

}  // namespace

BoardImport importBoards(const std::vector<Board>& boards, Directory& directory, std::string_view phoneBook) {
  BoardImport result;
  std::vector<std::string> lines;
  for (std::string_view rest = phoneBook; !rest.empty();) {
    size_t end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));  // a CR at the end stays: the user's lines are kept whole
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }

  // What is taken already, and which lines earlier imports wrote.
  std::set<std::string> used;
  std::map<std::string, size_t> imported;  // address key -> line index
  for (size_t i = 0; i < lines.size(); ++i) {
    std::optional<PhoneBookLine> entry = parsePhoneBookLine(lines[i]);
    if (!entry) continue;
    used.insert(entry->digits);
    // A line without the mark only reserves its number. When two marked lines share an address,
    // emplace keeps the first.
    if (lines[i].find(kBoardListMark) != std::string::npos)
      imported.emplace(addressKey(entry->target.protocol, entry->target.host, entry->target.port), i);
  }
  for (const DialEntry& e : directory)
    if (!e.number.empty()) used.insert(numberDigits(e.number));

  int next = kFirstNumber;
  for (const Board& board : boards) {
    std::string key = addressKey(board.protocol, board.host, board.port);
    std::string name = fitField(board.name, DialField::name);
    auto known = imported.find(key);
    if (known != imported.end()) {
      // Lines are only rewritten or appended, never removed, so the stored index still points at
      // this board's line.
      std::string number = lines[known->second].substr(0, lines[known->second].find('='));
      number = std::string(trim(number));
      lines[known->second] = lineFor(number, board);
      DialEntry* entry = nullptr;
      for (DialEntry& e : directory)
        if (!e.number.empty() && numberDigits(e.number) == numberDigits(number)) entry = &e;
      // No entry carries the number any more, so the board goes into the first free one under its
      // old number.
      if (!entry) {
        for (DialEntry& e : directory)
          if (!entry && e.name.empty() && e.number.empty()) entry = &e;
      }
      if (!entry) {
        ++result.leftOut;
        continue;
      }
      // Only a fresh entry is reset; an existing one keeps its fields other than name and number.
      if (entry->number.empty()) *entry = startEntry();
      entry->name = name;
      entry->number = fitField(number, DialField::number);
      ++result.updated;
      continue;
    }
    DialEntry* free = nullptr;
    for (DialEntry& e : directory)
      if (!free && e.name.empty() && e.number.empty()) free = &e;
    while (next <= kLastNumber && used.count(numberDigits(numberText(next)))) ++next;
    // `next` never moves back, as used numbers stay used: with 0001 and 0003 taken, new boards get
    // 0002, then 0004. A board left out here uses up no number.
    if (!free || next > kLastNumber) {
      ++result.leftOut;
      continue;
    }
    std::string number = numberText(next);
    used.insert(numberDigits(number));
    *free = startEntry();
    free->name = name;
    free->number = number;
    // A repeat of this address later in the same list now counts as an update.
    imported.emplace(key, lines.size());
    lines.push_back(lineFor(number, board));
    ++result.added;
  }

  // Each line gets an LF, so a last line that had none gains one.
  for (const std::string& line : lines) result.phoneBook += line + "\n";
  return result;
}

}  // namespace korv
