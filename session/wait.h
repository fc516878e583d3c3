#pragma once
// The one wait of the terminal: what ends it and what goes on meanwhile. Every screen, prompt,
// count-down and script wait of the terminal waits through Session::wait with one of these, so
// none writes its own loop and each says in one place whether end of input ends it, whether the
// text that arrives meanwhile is shown and whether the status line runs.

#include <cstdint>
#include <string_view>

#include "platform/mouse.h"

namespace korv {

// What happens to the text that arrives while the wait runs.
enum class ReceivedText : uint8_t {
  leftInRing,   // stays in the receive ring for whoever reads next (a prompt, a menu)
  shown,        // through the whole receive pipeline, as in the terminal
  interpreted,  // through the escape interpreter to the screen, and nothing else (Doorway mode)
  taken,        // taken from the ring for the wait's own text watch, shown nowhere
};

// What the end of keyboard input (standard input at its end) does to the wait.
enum class InputEnd : uint8_t {
  // A wait with a deadline runs to it; one without ends at once: no wait hangs on keys that can
  // never come.
  deadlineOnly,
  endsWait,  // ends at once
  ignored,   // the wait goes on (it ends on received text or carrier alone)
};

// Why a wait ended.
enum class WaitEnd : uint8_t { key, received, text, deadline, carrier, inputEnded, mouse };

struct WaitRequest {
  // What ends it: any of these that is set.
  bool key = false;  // a key waits (it stays unread)
  // A received byte other than NUL: with ReceivedText::leftInRing it waits at the front of the ring
  // (NULs before it are dropped, as receiveChar would drop them); otherwise it has been taken (and
  // shown or interpreted).
  bool byte = false;
  std::string_view text;  // these bytes seen, in order, in what arrives (not with leftInRing)
  // tickCount is set to 0 at the start and the wait ends once it exceeds this; -1: no tick deadline.
  int ticks = -1;
  uint64_t untilMicros = 0;  // machine time; 0: none
  bool carrierChange = false;  // carrier differs from what it was at the start
  // The mouse (only while one is present): a button is down, or its buttons or position differ
  // from `mouseFrom` (a drag being followed).
  bool mouseButton = false;
  bool mouseChange = false;
  MouseState mouseFrom{};

  // What goes on meanwhile.
  ReceivedText received = ReceivedText::leftInRing;
  bool statusLine = false;  // the status refresh on every pass (status line, clock, carrier watch)
  bool menuClock = false;   // the clock of the setup screens (column 68, row 2 of the window)
  InputEnd inputEnd = InputEnd::deadlineOnly;

  // Built a clause at a time: wait(WaitRequest().untilKey().forTicks(30)).
  WaitRequest& untilKey() { return set(key, true); }
  WaitRequest& untilByte() { return set(byte, true); }
  WaitRequest& untilText(std::string_view seen) { return set(text, seen); }
  WaitRequest& forTicks(int count) { return set(ticks, count); }
  WaitRequest& until(uint64_t micros) { return set(untilMicros, micros); }
  WaitRequest& untilCarrierChange() { return set(carrierChange, true); }
  WaitRequest& untilMouseButton() { return set(mouseButton, true); }
  WaitRequest& untilMouseChange(const MouseState& from) {
    mouseFrom = from;
    return set(mouseChange, true);
  }
  WaitRequest& showing(ReceivedText how) { return set(received, how); }
  WaitRequest& withStatusLine() { return set(statusLine, true); }
  WaitRequest& withMenuClock() { return set(menuClock, true); }
  WaitRequest& onInputEnd(InputEnd what) { return set(inputEnd, what); }

 private:
  template <typename Field, typename Value>
  WaitRequest& set(Field& field, Value value) {
    field = value;
    return *this;
  }
};

// The part of the running terminal that only core has: its receive pipeline and its status line.
// Terminal implements it; a feature's test that links only session uses StandInSession.
class SessionHost {
 public:
  // One received character (never 0) through the whole receive pipeline.
  virtual void showReceived(uint8_t c) = 0;
  // The characters from the start of `text` that showReceived would take on its short paths,
  // taken together with the same effect; how many (0: the first needs showReceived).
  virtual size_t showReceivedRun(const uint8_t* text, size_t size) = 0;
  // One received character (never 0) through the escape interpreter to the screen only.
  virtual void interpretReceived(uint8_t c) = 0;
  // The status refresh of the main loop.
  virtual void refreshStatusLine() = 0;
  // Whether received text may be taken in runs now (nothing else would happen between the
  // characters: no key waits, nothing is due).
  virtual bool runsAllowed() = 0;
  // A switch of the pipeline's optional steps (Session's setters) or the Settings changed.
  virtual void receiveSwitchesChanged() = 0;

 protected:
  ~SessionHost() = default;
};

}  // namespace korv
