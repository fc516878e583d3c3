#include "qwk/packet_text.h"

namespace korv::qwk {

namespace {

constexpr int kUserNameLine = 7;
constexpr int kLinesBeforeConferences = 11;
constexpr uint32_t kHighestNamedConference = 99;

}  // namespace

std::string userNameFrom(const NextLine& next) {
  std::string line;
  for (int n = 1; n <= kUserNameLine; ++n) {
    if (!next(line)) return {};
  }
  return line.substr(0, kUserNameLength);
}

std::string conferenceNameFrom(const NextLine& next, uint32_t number) {
  if (number > kHighestNamedConference) return {};
  const std::string key = std::to_string(number);
  std::string line;
  for (int n = 1; n <= kLinesBeforeConferences; ++n) {
    if (!next(line)) return {};
  }
  // The file is scanned line by line, not in pairs: a name that happens to equal the key is
  // taken as a key too, which is how the lists have always been read.
  while (next(line)) {
    if (line != key) continue;
    std::string name;
    if (!next(name)) return {};
    if (!name.empty()) return name;
  }
  return {};
}

bool receiptOfferedFrom(const NextLine& next) {
  std::string line;
  while (next(line)) {
    if (line == "RECEIPT") return true;
  }
  return false;
}

Taglines taglinesFrom(const NextLine& next) {
  Taglines taglines;
  std::string line;
  for (auto& tagline : taglines) {
    if (!next(line)) break;
    tagline = line.substr(0, kTaglineLength);
  }
  return taglines;
}

NextLine linesOf(TextLines& lines) {
  return [&lines](std::string& line) { return lines.readLine(line, kMaxLine); };
}

}  // namespace korv::qwk
