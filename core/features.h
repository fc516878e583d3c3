#pragma once
// Where the features are wired to the terminal: their hot keys, their start-up, load and shutdown
// steps. Each feature lives in its own folder on the session (session/session.h) and is plugged
// in here by a line; the terminal calls these steps at their fixed places and knows no feature
// by name. Keys and steps that no feature has taken yet do nothing.

#include <cstdint>
#include <functional>

#include "core/pipeline.h"
#include "fastscreens/fast_screens.h"
#include "menus/pull_down_model.h"
#include "music/background_tune.h"
#include "music/music_table.h"
#include "script/session_scripts.h"
#include "transfer/transfers.h"

namespace korv {

class Terminal;

class Features {
 public:
  explicit Features(Terminal& terminal);

  // Option /M, before the configuration is read: the setup menus.
  void runSetup();
  // Start-up step 14, before SCRIPTS.CFG: the features' own files (MUSIC.DAT, FASTSCN.DAT).
  void loadFiles();
  // The receive pipeline's steps that features provide (FastScreens, the Zmodem detector); set once
  // at start-up, after loadFiles. The word matcher is given to the pipeline while it is wanted.
  PipelineHooks receiveSteps();
  // Right after SCRIPTS.CFG has been read.
  void settingsLoaded();
  // After a hot key or menu entry may have switched something a pipeline step depends on
  // (scriptsOn, autoUpload, word capture, the global scan).
  void switchesChanged();
  // An extended key that belongs to a feature; false when none takes it.
  bool hotkey(uint8_t scanCode);
  // The setup menu's M and O.
  bool editMacros();
  bool editOnlineScripts();
  // A mouse button pressed in the terminal.
  void mouseButton();
  // The shutdown handler's first step, before the tick vector is put back.
  void shutdown();

  MusicTable musicTable;
  BackgroundTune tune;
  FastScreens fastScreens;
  // The macros, script files and online scripts.
  SessionScripts scripts;
  // Page Down, Page Up, Insert and the Zmodem detector's transfers.
  Transfers transfers;

 private:
  void runMenu();
  // A mouse press on the terminal's or a viewer's screen: the status-line switches, the help, or
  // the quote along the row.
  std::function<void()> mouseQuote();
  // The Toggles box: the switch of the hot key in the entry's text, flipped as that key flips it
  // but without the key's status-line message.
  void flip(MenuToggle toggle);
  // The word matcher is a step of the receive pipeline only while it must see every character.
  void refreshWordMatcherStep();

  Terminal& t_;
};

}  // namespace korv
