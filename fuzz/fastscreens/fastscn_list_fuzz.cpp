// FASTSCN.DAT of any shape, read from a file as the terminal reads it at start-up: the table must
// be what a plain reading of the same bytes gives (at most 30 pairs, each line up to 12
// characters, CR LF, LF or CR ending a line, Ctrl-Z ending the list), and the matcher, fed the
// same bytes as received text, completes only entries whose trigger is not empty.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fastpack/fastscn_list.h"
#include "fastscreens/fast_screen_matcher.h"
#include "platform/sim_machine.h"

namespace {

using namespace korv;
using fastpack::FastScreenTable;

void check(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> plainLines(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find_first_of("\r\n", at);
    lines.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

FastScreenTable plainTable(std::string_view text) {
  const std::vector<std::string> lines = plainLines(text);
  FastScreenTable table;
  for (size_t i = 0; i + 1 < lines.size() && table.count < fastpack::kMaxFastScreens; i += 2) {
    fastpack::FastScreen& entry = table.entries[static_cast<size_t>(table.count++)];
    entry.trigger = lines[i].substr(0, fastpack::kFastScreenFieldLength);
    entry.screenFile = lines[i + 1].substr(0, fastpack::kFastScreenFieldLength);
  }
  return table;
}

const TempDir& directory() {
  static const TempDir dir;
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string path = directory().file("FASTSCN.DAT");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  check(file != nullptr);
  check(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);

  const FastScreenTable table = fastpack::loadFastScreenList(path);
  const FastScreenTable expected = plainTable(text);
  check(table.count == expected.count && table.count <= fastpack::kMaxFastScreens);
  for (int i = 0; i < table.count; ++i) {
    const fastpack::FastScreen& entry = table.entries[static_cast<size_t>(i)];
    check(entry.trigger == expected.entries[static_cast<size_t>(i)].trigger);
    check(entry.screenFile == expected.entries[static_cast<size_t>(i)].screenFile);
  }

  FastScreenMatcher matcher(table);
  for (uint8_t c : text) {
    const FastScreenMatcher::Completed completed = matcher.matchFastScreens(c);
    check(completed.count >= 0 && completed.count <= table.count);
    for (int k = 0; k < completed.count; ++k) {
      const int number = completed.entries[static_cast<size_t>(k)];
      check(number >= 1 && number <= table.count);
      const std::string& trigger = table.entries[static_cast<size_t>(number - 1)].trigger;
      check(!trigger.empty() && static_cast<uint8_t>(trigger.back()) == c);
    }
    for (int i = 1; i <= table.count; ++i) {
      const size_t length = table.entries[static_cast<size_t>(i - 1)].trigger.size();
      check(matcher.matchPosition(i) >= 1 && static_cast<size_t>(matcher.matchPosition(i)) <= std::max<size_t>(length, 1));
    }
  }
  return 0;
}
