#pragma once
// The top screen row: indicators, port settings, online time and the time of day, drawn once a
// second; the carrier watch that logs calls coming and going; the bottom-line reservation; and the
// small clock of the setup screens.
//
// statusRefresh runs after every received character, so the path that draws nothing is a few
// tests of cached values: the time of day is the one the timer keeps, and carrier the one the
// driver latched.

#include <cstdint>

#include "session/terminal_state.h"
#include "platform/timer.h"
#include "serial/serial_driver.h"

namespace korv {

class Terminal;

class StatusLine {
 public:
  StatusLine(Terminal& terminal, TerminalState& state, const Timer& timer, SerialDriver& serial)
      : t_(terminal), state_(state), timer_(timer), serial_(serial) {}

  // Most calls find nothing to do: no chat line, the same second, carrier still there if a call is
  // being timed, no reserved bottom line. It runs after every received character that leaves the
  // pipeline's quiet runs, so carrier is the one the modem-status interrupt latched (a change
  // shows from the machine's next service step on), not a register read each time.
  void statusRefresh() {
    if (!refreshIdle(state_, timer_, [this] { return serial_.carrierLatched(); })) refreshNow();
  }
  // Whether a refresh now would change nothing at all: no chat line, no reserved bottom line, the
  // second already drawn, and carrier still there if a call is being timed (`carrierDetected` is
  // asked only then). The switches are or-ed as bytes, one read-and-or instruction each.
  template <typename CarrierDetected>
  static bool refreshIdle(const TerminalState& state, const Timer& timer, CarrierDetected carrierDetected) {
    const uint8_t drawAlways = static_cast<uint8_t>(state.chatMode) | static_cast<uint8_t>(state.bottomLineReserved);
    if (drawAlways != 0 || timer.timeOfDay().second != state.lastDrawnSecond) return false;
    return !state.carrierSeen || carrierDetected();
  }
  void refreshNow();
  // "Carrier dropped after " with the online time; the call is no longer timed.
  void logCarrierLoss();

 private:
  void drawChatLine();
  void drawOnceASecond(int second);
  void drawIndicators();
  void noticeCarrier();
  uint32_t onlineTicks();

  Terminal& t_;
  TerminalState& state_;
  const Timer& timer_;
  SerialDriver& serial_;
};

}  // namespace korv
