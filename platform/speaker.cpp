#include "platform/speaker.h"

namespace korv {

void Speaker::sound(int frequency) {
  if (frequency <= 18) return;  // below what the timer can divide: the speaker stays as it is
  frequency_ = frequency;
  if (recordEvents) events.push_back(ToneEvent{now(), frequency});
  if (output_) output_->toneChanged(frequency, now());
}

void Speaker::noSound() {
  if (frequency_ == 0) return;
  if (recordEvents) events.push_back(ToneEvent{now(), 0});
  if (output_) output_->toneChanged(0, now());
  frequency_ = 0;
}

}  // namespace korv
