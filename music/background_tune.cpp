/*
 * Steps through a table of tones from inside the timer tick, chaining to the handler it displaced;
 * one flag keeps saving and restoring that handler paired.
 */
#include "music/background_tune.h"

#include "platform/speaker.h"
#include "platform/timer.h"

namespace korv {

void BackgroundTune::startTune() {
  if (installed_) return;
  previous_ = bus_.getVector(kTickVector);
  bus_.setVector(kTickVector, [this] { onTick(); });
  installed_ = true;
}

void BackgroundTune::stopTune() {
  if (!installed_) return;
  bus_.setVector(kTickVector, previous_);
  previous_ = nullptr;
  installed_ = false;
  speaker_.noSound();
}

void BackgroundTune::onTick() {
  const std::vector<uint16_t>& tones = table_.tones;
  if (!tones.empty()) {
    // The index counts from 1, so with three tones 3 wraps to 1. Testing with >= also covers a
    // table that became shorter.
    tuneIndex_ = tuneIndex_ >= tones.size() ? 1 : tuneIndex_ + 1;
    // A value of 18 and below starts nothing: the tone before it goes on sounding.
    speaker_.sound(tones[tuneIndex_ - 1]);
  }
  if (previous_) previous_();
}

std::string_view toggleTune(BackgroundTune& tune, bool& musicOn) {
  musicOn = !musicOn;
  if (musicOn) {
    tune.startTune();
    return "Music ON";
  }
  tune.stopTune();
  return "Music OFF";
}

}  // namespace korv
