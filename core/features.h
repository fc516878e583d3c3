#pragma once
// Where the features are wired to the terminal: their hot keys, their start-up, load and shutdown
// steps. Each feature lives in its own folder on the session (session/session.h) and is plugged
// in here by a line; the terminal calls these steps at their fixed places and knows no feature
// by name. Keys and steps that no feature has taken yet do nothing.

#include <cstdint>

#include "core/pipeline.h"
#include "music/background_tune.h"
#include "music/music_table.h"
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
  // The receive pipeline's steps that features provide (FastScreens, the Zmodem detector, the word
  // matcher); set once at start-up, after loadFiles.
  PipelineHooks receiveSteps();
  // An extended key that belongs to a feature; false when none takes it.
  bool hotkey(uint8_t scanCode);
  // A mouse button pressed in the terminal.
  void mouseButton();
  // The shutdown handler's first step, before the tick vector is put back.
  void shutdown();

  MusicTable musicTable;
  BackgroundTune tune;
  // Page Down, Page Up, Insert and the Zmodem detector's transfers.
  Transfers transfers;

 private:
  Terminal& t_;
};

}  // namespace korv
