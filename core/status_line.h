#pragma once
// The top screen row: indicators, port settings, online time and the time of day, drawn once a
// second; the carrier watch that logs calls coming and going; the bottom-line reservation; and the
// small clock of the setup screens.
//
// statusRefresh runs after every received character, so the path that draws nothing is a few
// tests of cached values: the time of day is the one the timer keeps, and carrier is read only
// while a call is being timed.

#include <cstdint>

#include "session/terminal_state.h"
#include "platform/timer.h"

namespace korv {

class Terminal;

class StatusLine {
 public:
  StatusLine(Terminal& terminal, TerminalState& state, const Timer& timer)
      : t_(terminal), state_(state), timer_(timer) {}

  // Most calls find nothing to do: no chat line, the same second, no call being timed, no
  // reserved bottom line. The pipeline's short paths make the same test inline through drawDue.
  void statusRefresh() {
    if (drawDue(state_, timer_)) refreshNow();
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
  // The same without a look at the line: while a call is timed, every refresh has to look.
  static bool drawDue(const TerminalState& state, const Timer& timer) {
    return !refreshIdle(state, timer, [] { return false; });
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
};

}  // namespace korv
