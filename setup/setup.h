#pragma once
// The setup screens of the terminal. Each edits the session's Settings in memory; only the setup
// menu (and the emulation menu on its own) asks whether to save.
//
// The screens draw in the caller's window: the setup menu's frame, or whatever window the
// pull-down menu gives them. They wait through the session's one wait with the menu clock, and
// leave the text received meanwhile in the receive ring.

#include <functional>

#include "config/settings.h"
#include "session/session.h"

namespace korv {

// The change marks of one setup run: every edit raises settingsChanged; the port number, bit
// rate, parity and stop bits raise portSettingsChanged too. A screen entered from elsewhere (the
// pull-down menu) is given a run of its own, which nobody reads.
struct SetupRun {
  bool settingsChanged = false;
  bool portSettingsChanged = false;
};

// How the setup menu ends.
struct SetupExit {
  // Writes the settings when the user answers Y. A failure's message is shown on the status row.
  std::function<SaveResult(const Settings&)> save;
  // Whether port changes reopen the port on leaving (not when the program ends right after).
  bool reopenPort = true;
};

// The setup menu (Alt-S): the entries until X, then the save question and the port.
void runSetup(Session& session, const SetupExit& exit);
// The setup menu as Alt-S runs it: SCRIPTS.CFG written whole.
void runSetup(Session& session);
// Option /M: the setup menu on the built-in values, before SCRIPTS.CFG is read. A save writes
// into the stored file only the values changed here; everything else in it stays as it was.
void runSetupOption(Session& session);

void editCommSettings(Session& session, SetupRun& run);
void editColors(Session& session, SetupRun& run);
void editTranslateTable(Session& session, SetupRun& run);

// The emulation toggles (Alt-G): a box over the terminal, with its own save question.
void editEmulation(Session& session);

}  // namespace korv
