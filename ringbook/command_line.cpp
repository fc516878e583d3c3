/*
 * Turns the command line into one RingbookCommand, without touching the screen or a file.
 * dosArguments cuts the host's arguments into words at blanks and tabs, and parseCommandLine
 * decides from the first word whether it is an option, an entry number or a case for the help
 * hint. The second word matters just for a board list's file name or the number to store.
 */
#include "ringbook/command_line.h"

#include "dialing/dial_entry.h"

namespace korv {

std::vector<std::string> dosArguments(const std::vector<std::string>& argv) {
  std::vector<std::string> words;
  for (const std::string& arg : argv) {
    std::string word;
    for (char c : arg) {
      if (c == ' ' || c == '\t') {
        if (!word.empty()) words.push_back(std::move(word));
        // A moved-from string has no promised content, so it is emptied before the next word.
        // Example: 5 and "555 1234" become 5, 555 and 1234, and the number stored is 555.
        word.clear();
      } else {
        word.push_back(c);
      }
    }
    if (!word.empty()) words.push_back(std::move(word));
  }
  if (words.size() > 3) words.resize(3);
  return words;
}

namespace {

RingbookCommand cmd(RingbookAction action, int entry = 0, std::string number = {}) {
  return RingbookCommand{action, entry, std::move(number)};
}

RingbookCommand option(char letter) {
  switch (letter) {
    case 'F': case 'f': return cmd(RingbookAction::create);
    case 'S': case 's': return cmd(RingbookAction::search);
    case 'P': case 'p': return cmd(RingbookAction::importProcomm);
    case 'T': case 't': return cmd(RingbookAction::importTelemate);
    case 'Q': case 'q': return cmd(RingbookAction::importQmodemPro);
    case 'U': case 'u': return cmd(RingbookAction::importBbsList);
    case 'B': case 'b': return cmd(RingbookAction::importBoardList);
    case '?': return cmd(RingbookAction::help);
  }
  return cmd(RingbookAction::helpHint);
}

bool isOptionLetter(char c) { return option(c).action != RingbookAction::helpHint; }

}  // namespace

RingbookCommand parseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return cmd(RingbookAction::editLoop);
  const std::string& first = arguments[0];
  if (first.size() >= 2 && first[0] == '/' && isOptionLetter(first[1])) {
    RingbookCommand command = option(first[1]);
    if (command.action == RingbookAction::importBoardList && arguments.size() >= 2) command.number = arguments[1];
    return command;
  }
  // At most three characters get past here, so the sum below stays within 999 and cannot overflow.
  // A lone "/" also gets this far and fails the digit test.
  if (first.size() >= 4) return cmd(RingbookAction::helpHint);

  int entry = 0;
  for (char c : first) {
    if (c < '0' || c > '9') return cmd(RingbookAction::helpHint);
    entry = entry * 10 + (c - '0');
  }
  if (entry < 1 || entry > kDirectoryEntries) return cmd(RingbookAction::endAtOnce, entry);
  // A number that is too long is not cut: the command falls through to editing the entry.
  if (arguments.size() >= 2 && arguments[1].size() <= fieldMaximum(DialField::number)) {
    return cmd(RingbookAction::storeNumber, entry, arguments[1]);
  }
  return cmd(RingbookAction::editEntry, entry);
}

}  // namespace korv
