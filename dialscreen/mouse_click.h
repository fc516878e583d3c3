#pragma once
// A mouse button pressed on the terminal screen (the main loop calls this while a button is
// down): the three status-line switches of the top row, or the quote along the row of the press,
// shown in inverted cells while the button is held and then sent to the remote system, stored as
// a macro (Alt-1 to Alt-0, SCRIPTS.CFG saved), or, after D, put into a directory entry as its
// number by the directory editor.
//
// The screen is copied when the selection starts and put back whole when it ends; the cursor goes
// back where it was.

#include <functional>

#include "platform/mouse.h"

namespace korv {

class Session;

struct MouseClickHooks {
  // The help screen, for a press on the top row from column 28 on, once the buttons are up.
  std::function<void()> showHelp;
};

void mouseClick(Session& session, const MouseClickHooks& hooks);

// Waits until no mouse button is down (or no input can come any more); the mouse then.
MouseState waitForMouseRelease(Session& session);

}  // namespace korv
