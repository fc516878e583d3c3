#pragma once
// Where the translate table applies: to the received characters, before the receive pipeline
// (and before Doorway mode's interpreter), while `translateOn` is set. Typed characters go out as
// typed: the board's echo of them comes back through the table anyway, and one table applied both
// ways would map the echo a second time.

#include <cstdint>

#include "config/settings.h"

namespace korv {

// Entry c replaces character c. An entry of 0 (the value that leaves the editor, and what a file
// cut short holds) leaves the character as it is: a NUL never reaches the pipeline, and the text
// of a damaged table is not lost.
inline uint8_t translateReceived(const Settings& settings, uint8_t c) {
  const uint8_t replacement = settings.translateTable[c];
  return replacement != 0 ? replacement : c;
}

}  // namespace korv
