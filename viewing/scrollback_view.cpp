/*
 * Moves the top row of the view around the cycle and reports which rows come in, without touching
 * the screen or the ring.
 */
#include "viewing/scrollback_view.h"

namespace korv {

namespace {
// The remainder of a negative number is negative in C++, so the cycle length is added: -1 becomes
// 400.
int wrap(int row) { return (row % kScrollbackCycle + kScrollbackCycle) % kScrollbackCycle; }
}  // namespace

ScrollbackSteps ScrollbackView::up() {
  ScrollbackSteps result;
  top_ = wrap(top_ - 1);
  result.steps[result.count++] = {true, top_};
  // From top 1, one Up brings in row 0 and then the marker, leaving the top at 400.
  if (top_ == 0) {
    top_ = kScrollbackMarker;
    result.steps[result.count++] = {true, top_};
  }
  return result;
}

ScrollbackSteps ScrollbackView::down() {
  ScrollbackSteps result;
  top_ = wrap(top_ + 1);
  int incoming = rowAt(kScrollbackViewRows - 1);
  result.steps[result.count++] = {false, incoming};
  // From top 377, one Down would bring in row 400 at the bottom, so the top goes on to 379 and row
  // 0 follows.
  if (incoming == kScrollbackMarker) {
    top_ = wrap(top_ + 1);
    result.steps[result.count++] = {false, rowAt(kScrollbackViewRows - 1)};
  }
  return result;
}

ScrollbackCommand scrollbackCommand(Key key) {
  // A zero character marks an extended key, whose scan code is then the value.
  const uint8_t value = key.ch == 0 ? key.scan : key.ch;
  switch (value) {
    case 72: return ScrollbackCommand::up;         // Up arrow, "H"
    case 80: return ScrollbackCommand::down;       // Down arrow, "P"
    case 73: return ScrollbackCommand::pageUp;     // Page Up, "I"
    case 81: return ScrollbackCommand::pageDown;   // Page Down, "Q"
    case 38: return ScrollbackCommand::dumpScreen; // Alt-L, "&"
    case 46: return ScrollbackCommand::dumpRing;   // Alt-C, "."
    default: return ScrollbackCommand::leave;
  }
}

}  // namespace korv
