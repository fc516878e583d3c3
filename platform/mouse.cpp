/*
 * Answers driver calls from stored state; show, hide and read do nothing until reset finds a
 * mouse.
 */
#include "platform/mouse.h"

namespace korv {

bool Mouse::reset() {
  if (!decided_) {
    decided_ = true;
    present_ = available_;
  }
  if (!present_) return false;
  showCount_ = 0;  // the driver's reset hides the cursor
  return true;
}

void Mouse::show() {
  // Capped at 1, so one hide always hides the cursor.
  if (present_ && showCount_ < 1) ++showCount_;
}

void Mouse::hide() {
  if (present_) --showCount_;
}

void Mouse::read(int& buttons, int& x, int& y) const {
  if (!present_) return;
  buttons = state_.buttons;
  x = state_.x;
  y = state_.y;
}

}  // namespace korv
