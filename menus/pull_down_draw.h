#pragma once
// Drawing the pull-down menu straight into screen memory: the bar on row 1 and the open box.

#include "menus/pull_down_model.h"
#include "platform/screen.h"

namespace korv {

constexpr uint8_t kMenuText = 0x70;       // black on light grey
constexpr uint8_t kMenuTitle = 0x71;      // blue on light grey
constexpr uint8_t kMenuLetter = 0x7A;     // light green on light grey
constexpr uint8_t kMenuHighlight = 0x07;  // light grey on black

// The bar with its letters and the selected item's highlight.
void drawMenuBar(VideoMemory& video, BarItem selected);
// A box (FileBox, SetupBox, TogglesBox) with its bar item highlighted and `entry` (from 0) selected.
void drawMenuBox(VideoMemory& video, MenuState box, int entry);
// The bar, and the box when one is open.
void drawMenu(VideoMemory& video, const PullDownMenu& menu);

}  // namespace korv
