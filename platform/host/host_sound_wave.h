#pragma once
// The speaker's sound as samples: the square wave the PC speaker made, and a WAV file that
// records it (machine configuration "speaker = wav:FILE"), so that tests can measure what was
// played.

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/speaker.h"

namespace korv {

// A square wave of the speaker's tone, as signed 16-bit samples. Tones above hearing (a program's
// way of keeping the speaker busy without a sound) and tones the sample rate cannot carry are
// silence, as is frequency 0. A change of tone keeps the wave's phase, so nothing clicks.
class SquareWave {
 public:
  static constexpr int kHighestAudibleHz = 20000;
  static constexpr int16_t kAmplitude = 6000;

  explicit SquareWave(int sampleRate) : sampleRate_(sampleRate) {}
  void setFrequency(int hz);
  bool silent() const { return step_ == 0; }
  void render(int16_t* samples, size_t count);

 private:
  int sampleRate_;
  double step_ = 0;   // of a period per sample
  double phase_ = 0;  // 0 to 1: high for the first half
};

// Writes the speaker's sound into a WAV file (16-bit mono PCM), placed in time by the machine
// clock the speaker is told of: the file starts at the first tone and ends at the last change of
// tone (a tone still sounding when the program ends is not in it). The header is brought up to
// date at every change, so the file is whole whenever the program stops.
class WavSpeaker final : public SpeakerOutput {
 public:
  static constexpr int kSampleRate = 22050;

  // Creates (replaces) the file; open() is false when it cannot be, and nothing is written then.
  explicit WavSpeaker(const std::string& path);
  ~WavSpeaker() override;
  WavSpeaker(const WavSpeaker&) = delete;
  WavSpeaker& operator=(const WavSpeaker&) = delete;
  bool open() const { return file_ != nullptr; }

  void toneChanged(int frequency, uint64_t atMicros) override;

 private:
  void renderUntil(uint64_t atMicros);
  void writeHeader();

  std::FILE* file_ = nullptr;
  SquareWave wave_{kSampleRate};
  bool started_ = false;
  uint64_t startMicros_ = 0;
  uint64_t samples_ = 0;
};

}  // namespace korv
