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

bool MemoryLines::next(std::string& line) {
  if (pos_ >= text_.size()) return false;
  size_t end = pos_;
  while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
  line.assign(text_.substr(pos_, std::min(end - pos_, kMaxLine)));
  pos_ = end;
  if (pos_ < text_.size()) {
    bool cr = text_[pos_] == '\r';
    ++pos_;
    if (cr && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }
  return true;
}

}  // namespace korv::qwk
