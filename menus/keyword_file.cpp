#include "menus/keyword_file.h"

namespace korv {

std::string keywordOf(std::string_view typed) {
  std::string word(typed);
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return word;
}

std::optional<std::vector<std::string>> searchKeywords(const LineSource& next, std::string_view keyword) {
  std::string header = std::string(1, kKeywordHeader) + std::string(keyword);
  std::string line;
  bool found = false;
  bool more = next(line);
  while (more && !found) {
    found = line == header;
    more = next(line);
  }
  // `more` tells whether a line follows the header, the test of the end of the file that the
  // search makes after the header.
  if (!found || !more) return std::nullopt;
  std::vector<std::string> text;
  for (; more; more = next(line)) {
    if (!line.empty() && line[0] == kKeywordEnd) break;
    if (!line.empty() && line[0] == kKeywordHeader) continue;
    text.push_back(line);
  }
  return text;
}

}  // namespace korv
