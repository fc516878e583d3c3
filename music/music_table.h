#pragma once
// The background tune's tones: MUSIC.DAT, one frequency in hertz per line.
//
// Only the first number of a line counts; blank lines are passed over, and a Ctrl-Z ends the file
// as DOS editors left it. At most 1000 tones are kept. A file without a number gives the one tone
// 0, which (like every value of 18 and below) starts no tone: the speaker keeps what it sounds.
// Without the file the table holds the single tone 29000 Hz, too high to hear, so that switching
// the tune on does something harmless.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

class Machine;

constexpr const char* kMusicFileName = "MUSIC.DAT";
constexpr size_t kMusicTableLimit = 1000;
constexpr uint16_t kNoMusicFileTone = 29000;

struct MusicTable {
  std::vector<uint16_t> tones{kNoMusicFileTone};  // never empty
  bool fromFile = false;                          // MUSIC.DAT was read
};

struct MusicFileError {
  int line = 0;  // from 1; 0 when the text was read
  std::string text;
};

// The table for the contents of MUSIC.DAT. A line whose first word is not a number from 0 to 65535
// stops the reading: the error names it and the table is left as it was.
[[nodiscard]] MusicFileError readMusicTable(std::string_view text, MusicTable& table);

// The start-up load of MUSIC.DAT from the current directory. A file that does not open leaves the
// table without file; a line that is not a number ends the program with a run-time error
// (invalid numeric format), as every unchecked read of a number does.
void loadMusicTable(Machine& machine, MusicTable& table);

}  // namespace korv
