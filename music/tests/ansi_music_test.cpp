// What ANSI music texts play: the notes the reader makes of them, and their sound on the
// simulated speaker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/ansi_music.h"
#include "platform/sim/sim_machine.h"

namespace korv::test {
namespace {

struct MusicCase {
  const char* name;
  std::string music;
  std::vector<MusicNote> notes;  // frequency (0: a pause), milliseconds
};

void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.name; }

const MusicCase kMusic[] = {
    // The octave multiplies the base frequency: octave 2 is twice it, octave 3 three times.
    {"O1CEG_octave_2", "O1CEG", {{262, 256}, {330, 256}, {392, 256}}},
    {"O2CEG_octave_3", "O2CEG", {{392, 256}, {494, 256}, {588, 256}}},
    {"start_is_octave_4_length_4", "A", {{880, 256}}},
    {"L1A_length_2", "L1A", {{880, 512}}},
    {"L16A_two_digits_make_27", "L16A", {{880, 37}}},
    {"up_eight_times_stops_at_7", ">>>>>>>>C", {{916, 256}}},
    {"down_eight_times_stops_at_1", "<<<<<<<<C", {{131, 256}}},
    {"O_reaches_8", "O7B", {{1976, 256}}},
    {"O_with_8_keeps_octave", "O8C", {{523, 256}}},
    // A pause is taken at the character after its digits, which then goes on to play.
    {"P1_pause_then_tone", "P1C", {{0, 512}, {523, 256}}},
    {"P12_two_digits", "P12C", {{0, 44}, {523, 256}}},
    // "P" and then no digit before any pause value: a quarter rest, not a division by zero.
    {"P_without_digit_rests_a_quarter", "PXD", {{0, 256}, {587, 256}}},
    {"P_letter_plays_then_pause", "PCD", {{523, 256}, {0, 256}, {587, 256}}},
    {"P_without_digit_keeps_pause_value", "P5PXD", {{0, 170}, {0, 170}, {587, 256}}},
    {"P_at_the_end_rests_nothing", "CP", {{523, 256}}},
    // Tempo, modes, sharps, lower case: no tone, and their digits count for nothing.
    {"tempo_and_modes_mean_nothing", "MFT120O4L8C", {{698, 256}, {654, 113}}},
    {"other_characters_silent", "c#+-N5 .", {}},
};

class AnsiMusic : public ::testing::TestWithParam<MusicCase> {};

TEST_P(AnsiMusic, Notes) { EXPECT_EQ(ansiMusicNotes(GetParam().music), GetParam().notes); }

INSTANTIATE_TEST_SUITE_P(Music, AnsiMusic, ::testing::ValuesIn(kMusic),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnsiMusicReaderState, OctaveAndLengthAreKeptWithinTheTune) {
  AnsiMusicReader reader;
  std::vector<MusicNote> notes;
  for (char c : std::string("O6L2")) reader.read(c, notes);
  EXPECT_EQ(reader.state(), AnsiMusicReader::State::afterLDigit);
  EXPECT_EQ(reader.octave(), 7);
  EXPECT_EQ(reader.length(), 3);
  EXPECT_TRUE(notes.empty());
}

// On the speaker: each tone for its length then silence; a pause is silence for its length.
TEST(PlayAnsiMusic, SoundsEachToneForItsLength) {
  TempDir dir;
  SimMachine machine(dir.path());
  const uint64_t start = machine.nowMicros();
  playAnsiMusic("O1CEPXG", machine.speaker(), machine.timer());
  const std::vector<ToneEvent>& events = machine.speaker().events;
  struct Expected {
    int frequency;
    uint64_t atMs;
  };
  const Expected expected[] = {{262, 0}, {0, 256}, {330, 256}, {0, 512}, {392, 768}, {0, 1024}};
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].frequency, expected[i].frequency) << i;
    // The delay ends on the machine's next step at or after its time.
    EXPECT_GE(events[i].atMicros - start, expected[i].atMs * 1000) << i;
    EXPECT_LT(events[i].atMicros - start, expected[i].atMs * 1000 + 2000) << i;
  }
  EXPECT_FALSE(machine.speaker().sounding());
}

}  // namespace
}  // namespace korv::test
