// Doorway mode: the keyboard goes raw to the remote system (an extended key as its scan code
// alone), and what comes back goes through the escape interpreter to the screen and nowhere else.
#include "core/hotkeys.h"
#include "core/terminal.h"

namespace korv {

void Hotkeys::doorwayMode() {
  TerminalState& state = t_.state;
  Screen& screen = t_.screen;
  SerialDriver& serial = t_.serial;

  t_.logEvent(kLogDoorwayEntered);
  bool statusBar = state.statusBarOn;
  state.statusBarOn = false;
  t_.helpers.statusMessage("Now in DoorWay mode. ALT = to exit.");
  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  screen.clearWindow();

  // Each pass of the wait takes one received character before it looks at the keyboard, so the
  // pass that reads the leaving key has still taken its character, as every pass does. Once
  // nothing more can be typed (standard input has ended) the wait ends and the mode is left as
  // Alt-= would leave it, so that the main loop then ends the program the normal way.
  const WaitRequest keyOrEnd =
      WaitRequest().untilKey().showing(ReceivedText::interpreted).onInputEnd(InputEnd::endsWait);
  for (bool leaving = false; !leaving;) {
    if (t_.wait(keyOrEnd) != WaitEnd::key) break;
    Key key = t_.helpers.readKey();
    leaving = key.ch == 0 && key.scan == scan::kAltEquals;
    uint8_t byte = key.ch != 0 ? key.ch : key.scan;
    // The leaving key's code never goes out, whichever way it was typed.
    if (byte != scan::kAltEquals) serial.sendChar(byte);
  }

  t_.logEvent(kLogDoorwayExited);
  state.statusBarOn = statusBar;
  t_.helpers.statusMessage("Doorway Mode Exited");
}

}  // namespace korv
