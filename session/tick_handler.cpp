/*
 * Chains a counting handler onto the timer tick and later puts the saved one back, so handlers
 * hooked in after it must be removed first.
 */
#include "session/tick_handler.h"

#include "platform/timer.h"

namespace korv {

void TickHandler::install() {
  if (installed_) return;
  previous_ = bus_.getVector(kTickVector);
  bus_.setVector(kTickVector, [this] {
    if (state_.tickCount < kTickCountLimit) ++state_.tickCount;
    ++state_.onlineTicks;
    if (previous_) previous_();
  });
  installed_ = true;
}

void TickHandler::remove() {
  if (!installed_) return;
  bus_.setVector(kTickVector, previous_);
  previous_ = nullptr;
  installed_ = false;
}

}  // namespace korv
