/*
 * Turns the speaker's changes of tone into 16-bit samples and keeps them in a WAV file whose
 * header matches the data after each change. A change first renders the stretch since the last one
 * with the tone that was still set, then sets the new tone and rewrites the header. The count of
 * samples written ties the machine clock to the file's length and gives the header its sizes.
 */
#include "platform/host/host_sound_wave.h"

#include <algorithm>
#include <array>

namespace korv {

namespace {

void putLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void SquareWave::setFrequency(int hz) {
  // A period needs at least two samples, so at 22050 Hz the highest tone carried is 11025 Hz.
  const bool carried = hz > 0 && hz <= kHighestAudibleHz && 2 * hz <= sampleRate_;
  step_ = carried ? static_cast<double>(hz) / sampleRate_ : 0;
}

void SquareWave::render(int16_t* samples, size_t count) {
  if (step_ == 0) {
    std::fill(samples, samples + count, int16_t{0});
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    samples[i] = phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
    phase_ += step_;
    // step_ is at most 0.5, so one subtraction brings the phase back below 1.
    if (phase_ >= 1) phase_ -= 1;
  }
}

WavSpeaker::WavSpeaker(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_) writeHeader();
}

WavSpeaker::~WavSpeaker() {
  if (file_) std::fclose(file_);
}

void WavSpeaker::toneChanged(int frequency, uint64_t atMicros) {
  if (!file_) return;
  if (!started_) {
    if (frequency == 0) return;
    started_ = true;
    startMicros_ = atMicros;
  }
  // This must come before setFrequency(): the time up to now belongs to the old tone.
  renderUntil(atMicros);
  wave_.setFrequency(frequency);
  writeHeader();
}

void WavSpeaker::renderUntil(uint64_t atMicros) {
  // Counted from the start, so that the rounding of one stretch is not added to the next.
  const uint64_t elapsed = atMicros > startMicros_ ? atMicros - startMicros_ : 0;
  // Half a second, 500000 microseconds, makes 11025 samples due.
  const uint64_t due = elapsed * kSampleRate / 1000000;
  std::array<int16_t, 4096> buffer;
  while (samples_ < due) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(buffer.size(), due - samples_));
    wave_.render(buffer.data(), count);
    std::array<uint8_t, sizeof buffer> bytes;
    for (size_t i = 0; i < count; ++i) putLe(&bytes[2 * i], static_cast<uint16_t>(buffer[i]), 2);
    std::fwrite(bytes.data(), 2, count, file_);
    samples_ += count;
  }
}

void WavSpeaker::writeHeader() {
  // The cap keeps 36 + dataBytes within the header's 32-bit size field.
  const uint32_t dataBytes = static_cast<uint32_t>(std::min<uint64_t>(samples_ * 2, UINT32_MAX - 36));
  uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                        16,  0,   0,   0,   1, 0, 1, 0};  // PCM, one channel
  putLe(header + 4, 36 + dataBytes, 4);
  putLe(header + 24, kSampleRate, 4);
  putLe(header + 28, kSampleRate * 2, 4);  // bytes a second
  putLe(header + 32, 2, 2);                // bytes a sample
  putLe(header + 34, 16, 2);               // bits a sample
  std::copy_n("data", 4, header + 36);
  putLe(header + 40, dataBytes, 4);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file_);
  // Back to the end, or the next samples would overwrite the start of the file.
  std::fseek(file_, 0, SEEK_END);
  std::fflush(file_);
}

}  // namespace korv
