#include "ringbook/directory_search.h"

#include <vector>

namespace korv {

namespace {

constexpr std::string_view kFieldNames[] = {"Name", "Number", "Script", "Com Port", "Baudrate"};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// For each prefix length, how much of the text is still matched when the next byte differs:
// a hit that starts inside a broken partial match (AAB in AAAB) is then not missed.
std::vector<size_t> fallbackTable(const std::string& text) {
  std::vector<size_t> fallback(text.size() + 1, 0);
  size_t k = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    while (k > 0 && text[i] != text[k]) k = fallback[k];
    if (text[i] == text[k]) ++k;
    fallback[i + 1] = k;
  }
  return fallback;
}

}  // namespace

void searchDirectory(ByteSource& source, std::string_view text,
                     const std::function<void(const SearchHit&)>& onHit) {
  if (text.empty()) return;
  std::string wanted;
  for (char c : text) wanted.push_back(upper(c));
  const std::vector<size_t> fallback = fallbackTable(wanted);

  uint64_t lineEnds = 0;
  bool lastWasCr = false;
  size_t matched = 0;
  char buffer[65536];
  for (size_t n; (n = source.read(buffer, sizeof buffer)) > 0;) {
    for (size_t i = 0; i < n; ++i) {
      char c = upper(buffer[i]);
      if (c == '\r' || (c == '\n' && !lastWasCr)) ++lineEnds;
      lastWasCr = (c == '\r');
      while (matched > 0 && c != wanted[matched]) matched = fallback[matched];
      if (c == wanted[matched] && ++matched == wanted.size()) {
        onHit(SearchHit{lineEnds / 5 + 1, kFieldNames[lineEnds % 5]});
        matched = 0;
      }
    }
  }
}

std::string searchReportLine(const SearchHit& hit) {
  return "Text found at entry " + std::to_string(hit.entry) + ": " + std::string(hit.fieldName);
}

}  // namespace korv
