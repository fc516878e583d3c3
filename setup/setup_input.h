#pragma once
// How the setup screens wait and read: the idle wait with the menu clock and the mouse, the wait
// for a button's release, the clicked row, and the line input of a text setting.

#include <cstddef>
#include <string>

#include "session/session.h"

namespace korv {

// What ended an idle wait: a key (it waits, unread) or a mouse button (its row on the screen).
struct MenuInput {
  bool click = false;
  int screenRow = 0;  // the pointer's row from 0 over the whole screen (mouse y / 8)
};

// The idle wait of the setup screens: the clock at column 68, row 2 of the window is kept up to
// date, and with `mouse` a button pressed ends the wait as a key does. The received text stays in
// the ring.
MenuInput idleWait(Session& session, bool mouse = true);
// The same wait for a key only, as the line inputs use before their first key.
void idleWaitForKey(Session& session);
// After a click: until every button is up again.
void waitForRelease(Session& session);
// The row of the current window (from 1) that a screen row from 0 falls on.
int windowRow(const Session& session, int screenRow);

// Blanks the clock the idle wait draws (its eleven characters at column 68, row 2 of the window).
void blankMenuClock(Session& session);

// A line typed into a text setting at the cursor: echoed, Backspace deletes, Enter ends, at most
// `maxLength` characters. Control characters (every byte below 32) and extended keys are refused
// as they are typed: a Ctrl-Z would end SCRIPTS.CFG where it is read next, and a line end would
// move every later value to another line.
std::string readSettingLine(Session& session, size_t maxLength = 255);

}  // namespace korv
