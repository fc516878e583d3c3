#pragma once
// Video memory to terminal bytes: the host screen's output side, with no I/O of its own.
//
// We write our own ECMA-48/xterm sequences rather than going through a curses library: the last
// screen of a program must stay in the terminal after it ends (as it did under DOS), which rules
// out the alternate screen that curses switches to, and we want to control every byte that goes
// out (a one-cell change costs a cursor move, perhaps a colour and the glyph). The sequences used
// (CUP, ED, SGR 0/1/5/22/25/30-37/40-47/90-97/100-107, DECTCEM, DECAWM) are understood by xterm
// and its kin, tmux and the Linux console (which shows 100-107 as the normal backgrounds).
//
// Attribute bit 7 is blinking (SGR 5), or with iCE colours the background's bright bit (SGR
// 100-107: the sixteen backgrounds, nothing blinks). Switching the mode redraws the cells that
// have the bit; the others look the same either way.
//
// The renderer keeps the frame it last sent and writes only the cells that differ; colours are
// the 16 of the PC's palette mapped to the terminal's own 16, so the user's colour scheme applies.
// The screen sits at the top left of the terminal, rows 1-25, columns 1-80.

#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace korv {

struct Frame {
  const VideoMemory* video = nullptr;
  int cursorColumn = 1, cursorRow = 1;  // screen coordinates from 1
  bool cursorVisible = true;
  bool iceColours = false;  // bit 7 of an attribute is a bright background, not blinking
};

class HostRenderer {
 public:
  // `brightAsBold`: show bright foregrounds as bold plus the normal colour (the Linux console's
  // way) instead of the aixterm colours 90-97.
  explicit HostRenderer(bool brightAsBold = false) : brightAsBold_(brightAsBold) {}

  // The terminal's size; a change means a full repaint.
  void setTerminalSize(int columns, int rows);
  bool tooSmall() const { return columns_ < kScreenColumns || rows_ < kScreenRows; }
  // Forget what the terminal shows (after a child program had it): the next frame is repainted whole.
  void invalidate() { valid_ = false; }

  // Appends to `out` what brings the terminal from the last frame to this one (nothing when equal).
  void render(const Frame& frame, std::string& out);

  // What leaves the terminal usable with the last frame readable: attributes reset, cursor shown,
  // line wrapping back on, the cursor on the line below the last row in use and the rows from
  // there on cleared in the terminal's own colours (a program's coloured background left on its
  // blank rows would push the shell's prompt to the bottom and scroll the text away).
  static std::string leaveSequence(const VideoMemory& video);
  // The last screen row (from 1) with a glyph on it, 0 for none: a row blank in any colour is blank.
  static int lastUsedRow(const VideoMemory& video);

 private:
  void moveTo(int column, int row, std::string& out);
  void setAttribute(uint8_t attr, std::string& out);
  void writeCell(const VideoMemory& video, int index, std::string& out);

  bool brightAsBold_;
  bool ice_ = false;  // the mode the terminal's cells were drawn in
  int columns_ = kScreenColumns, rows_ = kScreenRows;
  bool valid_ = false;        // last_ is what the terminal shows
  bool messageShown_ = false; // the "too small" notice is up
  VideoMemory last_{};
  // What we know of the terminal's state: 0 / -1 where unknown.
  int termColumn_ = 0, termRow_ = 0;
  int termAttr_ = -1;
  int cursorShown_ = -1;
};

// Plain text for pipelines: one screen row as UTF-8 without trailing blanks.
std::string rowAsText(const uint8_t* cells);
// The whole screen as text lines, trailing blanks and blank rows at the end left out.
std::string screenAsText(const VideoMemory& video);

}  // namespace korv
