#pragma once
// Small services that nearly every screen of the terminal uses: the saved copy of the text screen
// around a full-screen feature, the one-line message and prompt on row 1, reading a key, the
// attention beep, the file test, reading characters back from the screen, and the mouse driver.
//
// Waits here go through the session's wait and count `tickCount` (driven by the timer tick), so
// they end on the simulated machine as fast as virtual time moves; the text that arrives meanwhile
// stays in the receive ring.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "session/terminal_state.h"
#include "platform/machine.h"

namespace korv {

class Session;

// One copy of the text screen with the cursor and attribute current when it was taken. There is
// only one: a second save before the matching restore overwrites the first.
struct ScreenImage {
  VideoMemory cells{};
  int column = 1, row = 1;  // window-relative
  uint8_t attribute = 0x07;
};

class ScreenHelpers {
 public:
  // Part of the session: it uses the session's machine, state, settings and wait.
  explicit ScreenHelpers(Session& session);

  void saveScreen();
  void restoreScreen();

  // Shows `message` on screen row 1 for about 1.7 seconds or until a key is pressed (the key stays
  // unread). With input, then reads a line into `buffer` (an empty line empties it).
  void statusPrompt(std::string_view message, std::string& buffer, bool withInput);
  // The same without input, for callers that only show a message.
  void statusMessage(std::string_view message);

  // Waits for one key: an ordinary key gives its character and scan 0, an extended one 0 and its
  // scan code.
  Key readKey();
  void beep();
  bool fileExists(std::string_view name) const;
  // The characters of screen cells row*80+first .. row*80+last (all from 0, whole screen).
  std::string grabText(int first, int last, int row) const;
  // Mode 3 (80x25 colour text) clears the screen and resets the text layer.
  void setVideoMode(int mode);

  // Mouse driver functions 0 to 3; after a first reset that found no mouse they do nothing.
  bool mouseReset();
  void mouseShow();
  void mouseHide();
  void mouseRead(int& buttons, int& x, int& y);

  // The clock of the setup screens at column 68, row 2 of the current window, drawn when the
  // second has changed; the cursor stays, and the foreground is white afterwards.
  void menuClock();

  // Sets `tickCount` to 0 (with interrupts off, as the tick handler shares it).
  void resetTicks();
  // Sets `tickCount` to 0, then waits until it exceeds `ticks`; with `untilKey`, a waiting key ends
  // the wait early (it stays unread).
  void waitTicks(int ticks, bool untilKey);

  const ScreenImage& image() const { return image_; }

 private:
  Session& session_;
  Machine& machine_;
  TerminalState& state_;
  const Settings& settings_;
  ScreenImage image_;
};

}  // namespace korv
