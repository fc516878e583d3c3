#pragma once
// The scrollback viewer on the screen: its frame, the view on rows 2 to 24, and the keys. It keeps
// its own copy of the terminal screen rather than the shared saved screen, because a screen dump
// started inside it may use that one through the file picker.
//
// The viewer is a state machine driven by the caller's key wait: open(), then handleKey() for each
// key until it answers leave, then close(). Dumps are the caller's: handleKey() answers
// dumpScreen or dumpRing, the caller runs the dump, then resumeView() makes the view the text
// window again (or close() when the ring dump was abandoned with "X").

#include <cstdint>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "viewing/scrollback_buffer.h"
#include "viewing/scrollback_view.h"

namespace korv {

class ScrollbackViewer {
 public:
  // Light blue on light grey: the title and key rows.
  static constexpr uint8_t kFrameAttr = 0x79;
  // Black on red: the marker row.
  static constexpr uint8_t kMarkerAttr = 0x40;
  // Black on black, so that rows opened by scrolling are black.
  static constexpr uint8_t kViewAttr = 0x00;

  ScrollbackViewer(Screen& screen, const ScrollbackBuffer& ring) : screen_(screen), ring_(ring) {}

  // Copies the terminal screen, cursor and attribute, draws the frame and takes the opening steps.
  void open();
  // Carries out a scrolling key; answers what the caller must do next: dumpScreen, dumpRing or
  // leave for those keys, and up/down/pageUp/pageDown (already done) for the others.
  ScrollbackCommand handleKey(Key key);
  // Rows 2 to 24 as the text window again, in the view's colour: after a dump.
  void resumeView();
  // Makes `terminalWindow` the window again and puts the terminal screen, cursor and attribute
  // back.
  void close(const TextWindow& terminalWindow);

  const ScrollbackView& view() const { return view_; }

 private:
  void carryOut(const ScrollbackSteps& steps);
  void putRow(int screenRow, int cycleRow);

  Screen& screen_;
  const ScrollbackBuffer& ring_;
  ScrollbackView view_;
  VideoMemory saved_{};
  int savedX_ = 1, savedY_ = 1;
  uint8_t savedAttr_ = 0x07;
};

}  // namespace korv
