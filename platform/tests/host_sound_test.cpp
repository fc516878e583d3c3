// The host's speaker: the square wave in a WAV file (measured by counting its zero crossings), the
// real host machine writing one through the configuration's sink, the sound device through the
// library's disk driver, and silence without a word where there is no device.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_files.h"
#include "platform/host/host_machine.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_sound_device.h"
#include "platform/host/host_sound_wave.h"
#include "platform/machine_config.h"
#include "platform/sim/sim_machine.h"

namespace korv::test {
namespace {

// An environment variable set for one test.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

uint32_t le(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

std::vector<int16_t> samplesOf(const std::string& bytes, size_t from) {
  std::vector<int16_t> samples;
  for (size_t at = from; at + 1 < bytes.size(); at += 2)
    samples.push_back(static_cast<int16_t>(le(bytes, at, 2)));
  return samples;
}

struct Wav {
  int sampleRate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

Wav readWav(const std::string& bytes) {
  Wav wav;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
      bytes.compare(36, 4, "data") != 0)
    return wav;
  EXPECT_EQ(le(bytes, 4, 4), bytes.size() - 8);
  EXPECT_EQ(le(bytes, 40, 4), bytes.size() - 44);
  EXPECT_EQ(le(bytes, 20, 2), 1u) << "PCM";
  wav.channels = static_cast<int>(le(bytes, 22, 2));
  wav.sampleRate = static_cast<int>(le(bytes, 24, 4));
  wav.bits = static_cast<int>(le(bytes, 34, 2));
  wav.samples = samplesOf(bytes, 44);
  return wav;
}

// The frequency of a square wave from its sign changes: two a period. 0 when all is silence.
double frequencyOf(const std::vector<int16_t>& samples, size_t from, size_t to, int sampleRate) {
  int crossings = 0;
  bool any = false;
  for (size_t i = from; i < to && i < samples.size(); ++i) {
    any = any || samples[i] != 0;
    if (i > from && (samples[i] < 0) != (samples[i - 1] < 0)) ++crossings;
  }
  if (!any) return 0;
  return crossings / 2.0 / (static_cast<double>(to - from) / sampleRate);
}

// The part of the samples that sounds.
std::pair<size_t, size_t> soundingStretch(const std::vector<int16_t>& samples) {
  size_t first = 0, last = samples.size();
  while (first < last && samples[first] == 0) ++first;
  while (last > first && samples[last - 1] == 0) --last;
  return {first, last};
}

TEST(WavSpeaker, RecordsEachToneForItsTime) {
  TempDir dir;
  {
    WavSpeaker wav(dir.file("tones.wav"));
    ASSERT_TRUE(wav.open());
    // Machine time in microseconds; the file starts at the first tone.
    const std::pair<int, uint64_t> changes[] = {{0, 500000},     {440, 1000000}, {880, 1500000},
                                                {0, 1750000},    {29000, 2000000}, {0, 2100000},
                                                {300, 2200000},  {300, 2250000},  {0, 2300000}};
    for (auto [frequency, at] : changes) wav.toneChanged(frequency, at);
  }
  Wav wav = readWav(dir.read("tones.wav"));
  ASSERT_EQ(wav.sampleRate, WavSpeaker::kSampleRate);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.bits, 16);
  const size_t rate = static_cast<size_t>(wav.sampleRate);
  ASSERT_EQ(wav.samples.size(), rate * 13 / 10);
  struct Stretch {
    int fromMs, toMs;
    double hz;  // 0: silence
  };
  // A 29000 Hz tone (the tune without MUSIC.DAT) is too high to hear: silence. A repeated start
  // of the same tone goes on without a break.
  const Stretch stretches[] = {{0, 500, 440}, {500, 750, 880}, {750, 1200, 0}, {1200, 1300, 300}};
  for (const Stretch& s : stretches) {
    const double hz = frequencyOf(wav.samples, rate * static_cast<size_t>(s.fromMs) / 1000,
                                  rate * static_cast<size_t>(s.toMs) / 1000, wav.sampleRate);
    EXPECT_NEAR(hz, s.hz, s.hz * 0.02 + 0.1) << s.fromMs << " ms";
  }
}

// The real host machine, configured to write its speaker into a file: what the programs play is
// there to be measured.
TEST(HostSpeaker, MachineWritesWavThroughTheSink) {
  TempDir dir;
  const std::string path = dir.file("speaker.wav");
  ScopedVariable sink("KORV_SPEAKER", "wav:" + path);
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  {
    char arg0[] = "korvtest";
    char* argv[] = {arg0, nullptr};
    HostMachine machine(1, argv, HostIo{in[0], out[1]});
    machine.speaker().sound(440);
    machine.timer().delay(200);
    machine.speaker().noSound();
  }
  for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
  Wav wav = readWav(dir.read("speaker.wav"));
  ASSERT_EQ(wav.sampleRate, WavSpeaker::kSampleRate);
  const double seconds = static_cast<double>(wav.samples.size()) / wav.sampleRate;
  EXPECT_GE(seconds, 0.199);
  EXPECT_LT(seconds, 2.0);
  EXPECT_NEAR(frequencyOf(wav.samples, 0, wav.samples.size(), wav.sampleRate), 440, 5);
}

TEST(HostSpeaker, ConfigurationChoosesTheOutput) {
  TempDir dir;
  int bells = 0;
  auto make = [&](const std::string& value) {
    MachineConfig config;
    if (!value.empty()) config.set(kSpeakerConfigKey, value);
    return makeHostSpeaker(config, [&bells] { ++bells; });
  };
  EXPECT_NE(dynamic_cast<DeviceSpeaker*>(make("").get()), nullptr);
  EXPECT_NE(dynamic_cast<DeviceSpeaker*>(make("Sound").get()), nullptr);
  EXPECT_NE(dynamic_cast<DeviceSpeaker*>(make("anything").get()), nullptr);
  EXPECT_NE(dynamic_cast<WavSpeaker*>(make("wav:" + dir.file("a.wav")).get()), nullptr);
  EXPECT_TRUE(dir.exists("a.wav"));
  // A file that cannot be made leaves the default.
  EXPECT_NE(dynamic_cast<DeviceSpeaker*>(make("wav:" + dir.file("no/such/dir/a.wav")).get()), nullptr);
  auto bell = make("BELL");
  ASSERT_NE(dynamic_cast<BellSpeaker*>(bell.get()), nullptr);
  bell->toneChanged(800, 0);
  bell->toneChanged(0, 1);
  bell->toneChanged(29000, 2);
  EXPECT_EQ(bells, 1) << "a tone too high to hear rings no bell";
}

// Standard error for the test's time, collected in a file.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(const std::string& path) : path_(path) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
  }
  ~CapturedStandardError() { restore(); }
  std::string text() {
    restore();
    return readFileBytes(path_).value_or("?");
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

// No device anywhere: the library is made to use its ALSA driver with a configuration that knows
// no device, whose failure the sound library reports loudly on standard error. Nothing of that
// reaches it, and every audible tone rings the bell instead.
TEST(DeviceSpeaker, NoDeviceIsSilentAndRingsTheBell) {
  TempDir dir;
  dir.write("alsa.conf", "");
  ScopedVariable driver("SDL_AUDIODRIVER", "alsa");
  ScopedVariable alsa("ALSA_CONFIG_PATH", dir.file("alsa.conf"));
  int bells = 0;
  CapturedStandardError captured(dir.file("stderr.txt"));
  {
    DeviceSpeaker speaker([&bells] { ++bells; });
    speaker.toneChanged(29000, 0);
    EXPECT_EQ(speaker.device(), DeviceSpeaker::Device::unopened) << "an inaudible tone opens nothing";
    speaker.toneChanged(440, 1);
    EXPECT_EQ(speaker.device(), DeviceSpeaker::Device::unavailable);
    speaker.toneChanged(0, 2);
    speaker.toneChanged(29000, 3);
    speaker.toneChanged(880, 4);
  }
  EXPECT_EQ(captured.text(), "");
  EXPECT_EQ(bells, 2);
}

// The library's disk driver stands in for a sound card: it writes what the device would play.
TEST(DeviceSpeaker, PlaysTheSquareWaveOnTheDevice) {
  TempDir dir;
  ScopedVariable driver("SDL_AUDIODRIVER", "disk");
  ScopedVariable file("SDL_DISKAUDIOFILE", dir.file("device.raw"));
  int bells = 0;
  {
    DeviceSpeaker speaker([&bells] { ++bells; });
    speaker.toneChanged(440, 0);
    ASSERT_EQ(speaker.device(), DeviceSpeaker::Device::open);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    speaker.toneChanged(0, 1);
  }
  EXPECT_EQ(bells, 0);
  const std::vector<int16_t> samples = samplesOf(dir.read("device.raw"), 0);
  auto [first, last] = soundingStretch(samples);
  ASSERT_GT(last - first, 4800u) << "less than a tenth of a second played";
  EXPECT_NEAR(frequencyOf(samples, first, last, 48000), 440, 5);
}

}  // namespace
}  // namespace korv::test
