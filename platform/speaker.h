#pragma once
// The PC speaker. Frequencies of 18 Hz and below leave it as it is (the timer cannot divide lower).
// The host sounds the terminal bell at each start of a tone; the simulated machine records every
// start and stop with its time, so tests can check beeps, tunes and their lengths.

#include <cstdint>
#include <functional>
#include <vector>

namespace korv {

struct ToneEvent {
  uint64_t atMicros = 0;
  int frequency = 0;  // 0 = stop
};

class Speaker {
 public:
  void sound(int frequency);
  void noSound();
  bool sounding() const { return frequency_ != 0; }
  int frequency() const { return frequency_; }

  // Set by the machine.
  std::function<uint64_t()> clock;
  std::function<void(int frequency)> onStart;  // host: terminal bell
  bool recordEvents = false;                   // sim: keep the events
  std::vector<ToneEvent> events;

 private:
  int frequency_ = 0;
};

}  // namespace korv
