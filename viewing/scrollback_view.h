#pragma once
// What the scrollback viewer shows, as a pure model: the 23 rows of the view on the ring, and what
// each key does to them. The drawing (scrollback_viewer.h) carries the steps out on the screen.
//
// The ring is seen as a cycle of 401 rows: the 400 slots from the oldest (slot nextSlot) to the
// newest, then a marker row, then the oldest again. The view always shows 23 consecutive rows of
// that cycle. A step scrolls the view by one row and brings one row in; the marker never comes in
// alone at an edge the user is moving towards: an Up that brings in the oldest line brings the
// marker above it in the same key press, and a Down that would bring in the marker brings the
// oldest line after it too.

#include <array>
#include <cstdint>

#include "platform/keyboard.h"

namespace korv {

// Cycle rows: 0 is the oldest line, 399 the newest, 400 the marker.
constexpr int kScrollbackCycle = 401;
constexpr int kScrollbackMarker = 400;
constexpr int kScrollbackViewRows = 23;

// One row entering the view: at the top (the view scrolls down) or at the bottom (it scrolls up).
struct ScrollbackStep {
  bool atTop = true;
  int row = 0;  // cycle row
  bool operator==(const ScrollbackStep&) const = default;
};

// The one or two rows one Up or Down brings in, in the order they come.
struct ScrollbackSteps {
  std::array<ScrollbackStep, 2> steps{};
  int count = 0;
};

class ScrollbackView {
 public:
  // The view opens just below the newest line (its top row is the marker's place, nothing shown
  // yet); the viewer then takes 24 Up steps.
  static constexpr int kOpeningUpSteps = 24;

  ScrollbackSteps up();
  ScrollbackSteps down();

  // The cycle row shown in view row 0 (screen row 2) to 22 (screen row 24).
  int top() const { return top_; }
  int rowAt(int viewRow) const { return (top_ + viewRow) % kScrollbackCycle; }

 private:
  int top_ = kScrollbackMarker;
};

// The ring slot (1 to 400) of a cycle row that is a line.
inline int scrollbackSlot(int cycleRow, int nextSlot) { return (nextSlot - 1 + cycleRow) % 400 + 1; }

// What a key in the viewer asks for. The key's value is its scan code when it is extended and its
// character otherwise, and the values are compared alone, so the plain characters "H", "P", "I",
// "Q", "&" and "." do what the keys with those scan codes do.
enum class ScrollbackCommand : uint8_t { up, down, pageUp, pageDown, dumpScreen, dumpRing, leave };
ScrollbackCommand scrollbackCommand(Key key);

}  // namespace korv
