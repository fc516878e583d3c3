// The two music texts that come from outside: MUSIC.DAT (tones by line, up to 1000) and the ANSI
// music a board sends. The table is never emptied and never grows past its limit; a music text
// plays at most a pause and a tone for each of its characters.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "music/ansi_music.h"
#include "music/music_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  korv::MusicTable table;
  korv::MusicFileError error = korv::readMusicTable(text, table);
  if (table.tones.empty() || table.tones.size() > korv::kMusicTableLimit + 1) __builtin_trap();
  if (error.line < 0) __builtin_trap();
  if (korv::ansiMusicNotes(text).size() > 2 * size) __builtin_trap();
  return 0;
}
