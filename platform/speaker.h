#pragma once
// The PC speaker. Frequencies of 18 Hz and below leave it as it is (the timer cannot divide lower).
//
// What is heard is the speaker's output: on the host a square wave through the sound device, a
// WAV file, or the terminal bell (host_sound.h); the simulated machine has none and records every
// start and stop with its time instead, so tests can check beeps, tunes and their lengths.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korv {

struct ToneEvent {
  uint64_t atMicros = 0;
  int frequency = 0;  // 0 = stop
};

// Where the speaker's sound goes. Told of every start (also of the tone already sounding: the
// background tune starts one every tick) and of every stop.
class SpeakerOutput {
 public:
  virtual ~SpeakerOutput() = default;
  // From `atMicros` (machine time) on, a tone of `frequency` hertz; 0 is silence.
  virtual void toneChanged(int frequency, uint64_t atMicros) = 0;
};

class Speaker {
 public:
  void sound(int frequency);
  void noSound();
  bool sounding() const { return frequency_ != 0; }
  int frequency() const { return frequency_; }

  // Set by the machine.
  std::function<uint64_t()> clock;
  void setOutput(std::unique_ptr<SpeakerOutput> output) { output_ = std::move(output); }
  bool recordEvents = false;  // sim: keep the events
  std::vector<ToneEvent> events;

 private:
  uint64_t now() const { return clock ? clock() : 0; }
  int frequency_ = 0;
  std::unique_ptr<SpeakerOutput> output_;
};

}  // namespace korv
