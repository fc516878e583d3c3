#pragma once
// The speaker through the host's sound device (SDL2 audio): a square wave at the requested
// frequency, made on the library's audio thread.
//
// The device is opened at the first audible tone, not at start-up, so programs that never sound
// the speaker never touch the sound system. Where no device can be opened (no sound card, no
// sound server) the speaker stays silent without a word: what the sound libraries would print
// while they fail is kept off the screen, and from then on every audible tone rings the fallback
// instead (the terminal bell). The library's own signal handlers are not installed, and its audio
// thread takes no signals: the machine handles them on the program's thread.

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/host/host_sound_wave.h"
#include "platform/speaker.h"

namespace korv {

class DeviceSpeaker final : public SpeakerOutput {
 public:
  explicit DeviceSpeaker(std::function<void()> fallback) : fallback_(std::move(fallback)) {}
  ~DeviceSpeaker() override;
  DeviceSpeaker(const DeviceSpeaker&) = delete;
  DeviceSpeaker& operator=(const DeviceSpeaker&) = delete;

  void toneChanged(int frequency, uint64_t atMicros) override;

  enum class Device : uint8_t { unopened, open, unavailable };
  Device device() const { return device_; }

 private:
  bool openDevice();
  static void fill(void* self, uint8_t* stream, int bytes);

  std::function<void()> fallback_;
  Device device_ = Device::unopened;
  uint32_t deviceId_ = 0;
  int sampleRate_ = 0;
  // Set by the program's thread, read by the audio thread.
  std::atomic<int> frequency_{0};
  // The audio thread's own: the wave and the frequency it was last set to.
  SquareWave wave_{0};
  int waveFrequency_ = 0;
};

}  // namespace korv
