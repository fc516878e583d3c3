#pragma once
// A session without the terminal, for the tests of a feature that link only session: received
// text that a wait shows goes to the screen as plain characters (no escape interpreter, no colour
// codes, none of the pipeline's other steps), and there is no status line (each refresh is only
// counted). The tick handler is installed, so waits in ticks run as in the terminal.
//
// A test that needs the real pipeline or status line builds a whole Terminal on the SimMachine
// instead (and links core).

#include <cstdint>

#include "session/session.h"

namespace korv {

class StandInSession : public Session, private SessionHost {
 public:
  explicit StandInSession(Machine& machine) : Session(machine) {
    setHost(this);
    tick.install();
  }

  int statusRefreshes = 0;

 private:
  void showReceived(uint8_t c) override { screen.write(c); }
  size_t showReceivedRun(const uint8_t*, size_t) override { return 0; }
  void interpretReceived(uint8_t c) override { screen.write(c); }
  void refreshStatusLine() override { ++statusRefreshes; }
  bool runsAllowed() override { return false; }
  void receiveSwitchesChanged() override {}
};

}  // namespace korv
