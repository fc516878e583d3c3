#pragma once
// The viewers as the terminal runs them: the loops that wait for the user's keys around the pure
// pieces of viewing/ (the scrollback view, the file viewer's pages); the picker is the session's
// prompts' (session_prompts.h). Each runs to its end inside the main loop; received text waits in
// the receive ring meanwhile.

#include <functional>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace korv {

class ScrollbackBuffer;
class Session;

// The text window of the terminal: rows 2 to 25 under the status line, rows 1 to 25 without it.
TextWindow terminalWindow(const Session& session);

// What a mouse press does while a viewer waits for a key (the terminal's mouse quote); without
// one a press only waits for its release.
using MousePress = std::function<void()>;

// The scrollback viewer (End) on the ring, with the screen dump (Alt-L) and the whole-ring dump
// (Alt-C) inside it, until the user leaves it.
void runScrollbackViewer(Session& session, const ScrollbackBuffer& ring, const MousePress& press = {});

// The ASCII/ANSI file viewer (Alt-V, the File box's View with an empty name; scripts with one):
// asks for a name when `name` is empty, takes it through the picker, and pages the file.
void viewTextFile(Session& session, std::string_view name, const MousePress& press = {});

}  // namespace korv
