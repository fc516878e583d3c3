#pragma once
// The keyboard side of the main loop. An ordinary key goes to the remote system (after the
// rainbow colour code and the Write-Ascii map), at once or, in chat mode, as a whole line on Enter.
// An extended key is a hot key: it flips a switch or starts a feature.
//
// The keys of features that live in other folders (menus, help, scrollback, transfers, capture,
// macros, dialing directory, editor, scripts, setup, viewer, printing, mail reader, DOS shell,
// music) go to the wiring of the features (features.h) first.

#include <cstdint>
#include <string>

#include "platform/keyboard.h"

namespace korv {

class Terminal;

class Hotkeys {
 public:
  explicit Hotkeys(Terminal& terminal) : t_(terminal) {}

  // Reads one key and acts on it to completion.
  void keyboardStep();
  void ordinaryKey(uint8_t c);
  void extendedKey(uint8_t scanCode);

  // Alt-W while no scan runs, and the once-a-second check of the status line.
  void globalScanStep();
  void hangUp();           // Alt-H
  void initializeModem();  // Alt-K
  void doorwayMode();      // Alt-=

 private:
  uint8_t rainbowBackspace();
  void sendRainbowCode();
  void chatKey(uint8_t c);
  void toggleGlobalScan();
  void statusBarToggle();
  void askDirectory(const char* question, std::string& directory, bool addBackslash);
  void sendRandomBytes();
  void sendModemInit();

  Terminal& t_;
};

}  // namespace korv
