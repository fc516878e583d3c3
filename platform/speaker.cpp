#include "platform/speaker.h"

namespace korv {

void Speaker::sound(int frequency) {
  if (frequency <= 18) return;  // below what the timer can divide: the speaker stays as it is
  frequency_ = frequency;
  if (recordEvents) events.push_back(ToneEvent{clock ? clock() : 0, frequency});
  if (onStart) onStart(frequency);
}

void Speaker::noSound() {
  if (frequency_ != 0 && recordEvents) events.push_back(ToneEvent{clock ? clock() : 0, 0});
  frequency_ = 0;
}

}  // namespace korv
