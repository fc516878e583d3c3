#include "platform/host/host_sound_device.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace korv {

namespace {

constexpr int kWantedSampleRate = 48000;
constexpr int kBufferSamples = 512;  // about 10 ms: a tone starts and stops close to when asked

// While it lives, standard error goes nowhere: the sound libraries report a missing device on it
// themselves, which would land on the user's screen.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// While it lives, this thread takes no signals, and neither does a thread it starts.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

DeviceSpeaker::~DeviceSpeaker() {
  if (device_ != Device::open) return;
  QuietStandardError quiet;
  SDL_CloseAudioDevice(deviceId_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool DeviceSpeaker::openDevice() {
  QuietStandardError quiet;
  SignalsBlocked blocked;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &DeviceSpeaker::fill;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  // The device may choose its own rate; the wave is made at whatever it took.
  deviceId_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (deviceId_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sampleRate_ = got.freq;
  wave_ = SquareWave(sampleRate_);
  return true;
}

void DeviceSpeaker::toneChanged(int frequency, uint64_t) {
  const bool audible = frequency > 0 && frequency <= SquareWave::kHighestAudibleHz;
  if (device_ == Device::unopened && audible) device_ = openDevice() ? Device::open : Device::unavailable;
  if (device_ == Device::unavailable) {
    if (audible && fallback_) fallback_();
    return;
  }
  if (device_ != Device::open) return;
  frequency_.store(audible ? frequency : 0, std::memory_order_relaxed);
  // A stopped speaker lets the device rest, so a silent program costs no audio work.
  SDL_PauseAudioDevice(deviceId_, audible ? 0 : 1);
}

void DeviceSpeaker::fill(void* self, uint8_t* stream, int bytes) {
  auto& speaker = *static_cast<DeviceSpeaker*>(self);
  const int frequency = speaker.frequency_.load(std::memory_order_relaxed);
  if (frequency != speaker.waveFrequency_) {
    speaker.wave_.setFrequency(frequency);
    speaker.waveFrequency_ = frequency;
  }
  // The stream is aligned for the sample format the device was opened with.
  speaker.wave_.render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 2);
}

}  // namespace korv
