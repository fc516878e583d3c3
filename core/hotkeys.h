#pragma once
// The keyboard side of the main loop. An ordinary key goes to the remote system (after the
// rainbow colour code and the Write-Ascii map), at once or, in chat mode, as a whole line on Enter.
// An extended key is a hot key: it flips a switch or starts a feature.
//
// Features that live in other subsystems (menus, help, scrollback, transfers, capture, macros,
// dialing directory, editor, scripts, setup, viewer, printing, mail reader, DOS shell, music) are
// hooks that those subsystems fill in; until then their keys do nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/keyboard.h"

namespace korv {

class Terminal;

struct HotkeyHooks {
  std::function<void()> menu;                 // F10
  std::function<void()> help;                 // Home
  std::function<void()> scrollbackViewer;     // End
  std::function<void()> uploadMenu;           // PgUp
  std::function<void()> downloadMenu;         // PgDn
  std::function<void()> asciiUpload;          // Ins
  std::function<void()> toggleCapture;        // Alt-F10
  std::function<void(int macro)> runMacro;    // Alt-1 .. Alt-0 (1 to 10)
  std::function<void()> dialingDirectory;     // Alt-D
  std::function<void()> editor;               // Alt-E
  std::function<void()> runScriptFile;        // Alt-F
  std::function<void()> emulationToggles;     // Alt-G
  std::function<void()> screenDump;           // Alt-L
  std::function<void()> printFile;            // Alt-P
  std::function<void()> mailReader;           // Alt-Q
  std::function<void()> dosShell;             // Alt-R
  std::function<void()> setup;                // Alt-S
  std::function<void()> viewFile;             // Alt-V
  std::function<void(bool on)> tune;          // Alt-F8: start or stop the background tune
};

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

  HotkeyHooks hooks;

 private:
  uint8_t rainbowBackspace();
  void sendRainbowCode();
  void chatKey(uint8_t c);
  void toggleGlobalScan();
  void statusBarToggle();
  void askDirectory(const char* question, std::string& directory, bool addBackslash);
  void sendRandomBytes();
  void sendModemInit();
  static void run(const std::function<void()>& hook) {
    if (hook) hook();
  }

  Terminal& t_;
};

}  // namespace korv
