// Doorway mode: the keyboard goes raw to the remote system (an extended key as its scan code
// alone), and what comes back goes through the escape interpreter to the screen and nowhere else.
#include "core/hotkeys.h"
#include "core/terminal.h"

namespace korv {

void Hotkeys::doorwayMode() {
  TerminalState& state = t_.state;
  Screen& screen = t_.screen;
  Keyboard& keyboard = t_.machine.keyboard();
  SerialDriver& serial = t_.serial;

  t_.logEvent(kLogDoorwayEntered);
  bool statusBar = state.statusBarOn;
  state.statusBarOn = false;
  t_.helpers.statusMessage("Now in DoorWay mode. ALT = to exit.");
  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  screen.clearWindow();

  // The pass that reads the leaving key still takes its received character, as every pass does.
  bool leaving = false;
  do {
    bool worked = false;
    if (keyboard.keyPressed()) {
      Key key = t_.helpers.readKey();
      leaving = key.ch == 0 && key.scan == scan::kAltEquals;
      uint8_t byte = key.ch != 0 ? key.ch : key.scan;
      // The leaving key's code never goes out, whichever way it was typed.
      if (byte != scan::kAltEquals) serial.sendChar(byte);
      worked = true;
    }
    uint8_t c = serial.receiveChar();
    if (c != 0) {
      if (!t_.ansi.ansiFeed(c)) screen.write(c);
      worked = true;
    }
    if (!worked) {
      // Nothing more can be typed (standard input has ended): leave as Alt-= would, so that the
      // main loop then ends the program the normal way (logging its exit).
      if (t_.machine.inputEnded()) break;
      t_.machine.idle();
    }
  } while (!leaving);

  t_.logEvent(kLogDoorwayExited);
  state.statusBarOn = statusBar;
  t_.helpers.statusMessage("Doorway Mode Exited");
}

}  // namespace korv
