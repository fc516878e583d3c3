#pragma once
// Which output the host machine's speaker gets, from the machine configuration's "speaker":
//
//   sound      the host's sound device, the terminal bell when there is none (the default)
//   bell       the terminal bell: it rings at the start of every tone that can be heard
//   wav:FILE   a WAV file that records the square wave (host_sound_wave.h); the default when the
//              file cannot be created
//
// An unknown value is the default.

#include <functional>
#include <memory>

#include "platform/speaker.h"

namespace korv {

class MachineConfig;

constexpr const char* kSpeakerConfigKey = "speaker";

// The terminal bell as the speaker: a tone too high to hear rings nothing.
class BellSpeaker final : public SpeakerOutput {
 public:
  explicit BellSpeaker(std::function<void()> bell) : bell_(std::move(bell)) {}
  void toneChanged(int frequency, uint64_t atMicros) override;

 private:
  std::function<void()> bell_;
};

// `bell` rings the user's terminal bell.
std::unique_ptr<SpeakerOutput> makeHostSpeaker(const MachineConfig& config, std::function<void()> bell);

}  // namespace korv
