#pragma once
// The screen dump (Alt-L, in the terminal and in the scrollback viewer) and the scrollback's
// whole-ring dump (Alt-C in the viewer): the file side and their questions.

#include <string>

#include "platform/screen.h"

namespace korv {

class DosFiles;
class ScrollbackBuffer;
class ViewingPrompts;

// The 2000 character bytes of the screen, row 1 first, left to right; no attributes, no line ends.
std::string screenDumpText(const VideoMemory& video);

// dumpScreen: asks for the name (the picker when none is typed), logs "Screen Dumped to ", asks
// about an existing file, writes the screen as it is when the questions are done, and says so. A
// failed write is shown as a message and nothing else changes.
void dumpScreen(ViewingPrompts& prompts, const DosFiles& files, const Screen& screen);

// The whole-ring dump; true when the user chose "X" at the existing-file question, which leaves
// the viewer.
[[nodiscard]] bool dumpWholeRing(ViewingPrompts& prompts, const DosFiles& files, const ScrollbackBuffer& ring);

}  // namespace korv
