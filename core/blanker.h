#pragma once
// The screen blanker: after `blankerSeconds` without a key the screen goes dark, a notice wanders
// about every ten seconds, and the next key (which is used up) brings the screen back. While it is
// blanked the main loop does not run; received characters wait in the receive ring.

namespace korv {

class Terminal;

class Blanker {
 public:
  explicit Blanker(Terminal& terminal) : t_(terminal) {}

  // Called by the main loop after the keyboard step.
  void blankerCheck();
  // True when the idle time has passed the set time-out.
  bool due() const;

 private:
  void blank();
  Terminal& t_;
};

}  // namespace korv
