#include "music/music_table.h"

#include "platform/dos_files.h"
#include "platform/machine.h"

namespace korv {

namespace {

// The run-time error of a number that is not one.
constexpr int kInvalidNumericFormat = 106;
constexpr char kCtrlZ = 26;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The first word of a line as a tone; false when it is not a number that fits 16 bits.
bool parseTone(std::string_view word, uint16_t& tone) {
  if (word.empty() || word.size() > 5) return false;
  unsigned value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > UINT16_MAX) return false;
  tone = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

MusicFileError readMusicTable(std::string_view text, MusicTable& table) {
  text = text.substr(0, text.find(kCtrlZ));
  std::vector<uint16_t> tones;
  int lineNumber = 0;
  while (!text.empty() && tones.size() < kMusicTableLimit) {
    const size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    ++lineNumber;
    if (end == std::string_view::npos) {
      text = {};
    } else {
      // CR LF, a lone LF or a lone CR ends a line.
      const size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
      text = text.substr(next);
    }
    size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    if (first == line.size()) continue;
    size_t last = first;
    while (last < line.size() && !isBlank(line[last])) ++last;
    uint16_t tone = 0;
    if (!parseTone(line.substr(first, last - first), tone)) return MusicFileError{lineNumber, std::string(line)};
    tones.push_back(tone);
  }
  if (tones.empty()) tones.push_back(0);
  table.tones = std::move(tones);
  table.fromFile = true;
  return {};
}

void loadMusicTable(Machine& machine, MusicTable& table) {
  std::optional<std::string> text = readFileBytes(machine.files().resolve(kMusicFileName));
  if (!text) {
    table = MusicTable{};
    return;
  }
  MusicFileError error = readMusicTable(*text, table);
  if (error.line != 0)
    machine.runtimeError(kInvalidNumericFormat, std::string(kMusicFileName) + " line " +
                                                    std::to_string(error.line) + ": " + error.text);
}

}  // namespace korv
