#pragma once
// The program's handler on the timer tick (interrupt 1Ch): counts `tickCount` (stopping at 32767)
// and `onlineTicks`, then passes the tick on to the handler that was there before.

#include "session/terminal_state.h"
#include "platform/bus.h"

namespace korv {

class TickHandler {
 public:
  TickHandler(Bus& bus, TerminalState& state) : bus_(bus), state_(state) {}
  ~TickHandler() { remove(); }
  TickHandler(const TickHandler&) = delete;
  TickHandler& operator=(const TickHandler&) = delete;

  void install();
  // Puts the saved vector back; nothing when not installed.
  void remove();
  bool installed() const { return installed_; }

 private:
  Bus& bus_;
  TerminalState& state_;
  InterruptHandler previous_;
  bool installed_ = false;
};

}  // namespace korv
