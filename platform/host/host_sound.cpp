/*
 * Picks the speaker output from the configuration, and rings the bell for tones within the audible
 * range.
 */
#include "platform/host/host_sound.h"

#include <string>

#include "platform/host/host_sound_device.h"
#include "platform/host/host_sound_wave.h"
#include "platform/machine_config.h"
#include "platform/text_case.h"

namespace korv {

void BellSpeaker::toneChanged(int frequency, uint64_t) {
  if (frequency > 0 && frequency <= SquareWave::kHighestAudibleHz && bell_) bell_();
}

std::unique_ptr<SpeakerOutput> makeHostSpeaker(const MachineConfig& config, std::function<void()> bell) {
  const std::string value = config.get(kSpeakerConfigKey, "sound");
  const std::string word = lower(value);
  if (word == "bell") return std::make_unique<BellSpeaker>(std::move(bell));
  // The path is cut from `value`, not the lowered `word`, to keep its case; a bare "wav:" falls
  // through.
  if (word.rfind("wav:", 0) == 0 && value.size() > 4) {
    auto wav = std::make_unique<WavSpeaker>(value.substr(4));
    if (wav->open()) return wav;
  }
  // `bell` is still intact here: the only earlier move from it is in a branch that returns.
  return std::make_unique<DeviceSpeaker>(std::move(bell));
}

}  // namespace korv
