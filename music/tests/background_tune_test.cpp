// The background tune on the simulated machine: MUSIC.DAT read, one tone a timer tick, the tick
// passed on, stop and resume, Alt-F8's messages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/background_tune.h"
#include "music/music_table.h"
#include "platform/sim/sim_machine.h"

namespace korv::test {
namespace {

void nextTick(SimMachine& machine) { machine.advance(machine.timer().nextTickMicros() - machine.nowMicros()); }

// A machine with MUSIC.DAT (when given) loaded, the tune ready, and a handler already on the tick
// that counts what is passed on to it.
struct TuneMachine {
  TempDir dir;
  SimMachine machine{dir.path()};
  MusicTable table;
  BackgroundTune tune{machine.bus(), machine.speaker(), table};
  int ticksPassedOn = 0;

  explicit TuneMachine(const char* musicDat = nullptr) {
    machine.poll();  // the timer starts counting
    if (musicDat) dir.write(kMusicFileName, musicDat);
    loadMusicTable(machine, table);
    machine.bus().setVector(kTickVector, [this] { ++ticksPassedOn; });
  }
  // The speaker's frequency after each of the next `ticks` ticks.
  std::vector<int> play(int ticks) {
    std::vector<int> heard;
    for (int i = 0; i < ticks; ++i) {
      nextTick(machine);
      heard.push_back(machine.speaker().frequency());
    }
    return heard;
  }
};

TEST(BackgroundTune, OneToneATickRoundAndRound) {
  TuneMachine t("440\r\n0\r\n880\r\n");
  t.tune.startTune();
  // The 0 starts no tone: 440 goes on sounding for a second tick.
  EXPECT_EQ(t.play(4), (std::vector<int>{440, 440, 880, 440}));
  EXPECT_EQ(t.ticksPassedOn, 4);
}

TEST(BackgroundTune, WithoutMusicDatAnInaudibleTone) {
  TuneMachine t;
  EXPECT_FALSE(t.table.fromFile);
  t.tune.startTune();
  EXPECT_EQ(t.play(3), (std::vector<int>{29000, 29000, 29000}));
}

TEST(BackgroundTune, StopSilencesAndResumeGoesOn) {
  TuneMachine t("100\n200\n300\n400\n");
  t.tune.startTune();
  EXPECT_EQ(t.play(2), (std::vector<int>{100, 200}));
  t.tune.stopTune();
  EXPECT_FALSE(t.machine.speaker().sounding());
  EXPECT_EQ(t.play(2), (std::vector<int>{0, 0}));
  EXPECT_EQ(t.ticksPassedOn, 4) << "the saved handler is back on the tick";
  t.tune.startTune();
  EXPECT_EQ(t.play(3), (std::vector<int>{300, 400, 100}));
}

// A start while playing (the dialer's announcement with the tune already on) hooks nothing more:
// one step a tick, and a stop leaves the tick as it was before the tune.
TEST(BackgroundTune, SecondStartHooksNothing) {
  TuneMachine t("100\n200\n300\n");
  t.tune.startTune();
  t.tune.startTune();
  EXPECT_EQ(t.play(2), (std::vector<int>{100, 200}));
  EXPECT_EQ(t.ticksPassedOn, 2);
  t.tune.stopTune();
  EXPECT_FALSE(t.tune.playing());
  t.play(1);
  EXPECT_EQ(t.ticksPassedOn, 3);
  EXPECT_EQ(t.tune.tuneIndex(), 2u);
}

TEST(BackgroundTune, AltF8TogglesAndSays) {
  TuneMachine t("500\n");
  bool musicOn = false;
  EXPECT_EQ(toggleTune(t.tune, musicOn), "Music ON");
  EXPECT_TRUE(musicOn);
  EXPECT_EQ(t.play(1), (std::vector<int>{500}));
  EXPECT_EQ(toggleTune(t.tune, musicOn), "Music OFF");
  EXPECT_FALSE(musicOn);
  EXPECT_FALSE(t.machine.speaker().sounding());
  EXPECT_FALSE(t.tune.playing());
}

struct TableCase {
  const char* name;
  std::string text;
  std::vector<uint16_t> tones;
  int badLine = 0;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

std::string manyLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\r\n";
  return text;
}
std::vector<uint16_t> oneTo(int count) {
  std::vector<uint16_t> tones;
  for (int i = 1; i <= count; ++i) tones.push_back(static_cast<uint16_t>(i));
  return tones;
}

const TableCase kTables[] = {
    {"crlf_lines", "440\r\n0\r\n880\r\n", {440, 0, 880}},
    {"lf_and_no_last_end", "440\n880", {440, 880}},
    {"empty_file_is_one_zero", "", {0}},
    {"first_number_of_a_line", "  440 523 the rest\r\n", {440}},
    {"blank_lines_passed_over", "440\r\n\r\n   \r\n880\r\n\r\n", {440, 880}},
    {"ctrl_z_ends_the_file", "440\r\n\x1a" "880\r\n", {440}},
    {"at_most_1000", manyLines(1005), oneTo(1000)},
    {"largest_tone", "65535\n", {65535}},
    {"word_is_no_number", "440\nmusic\n", {}, 2},
    {"beyond_16_bits", "65536\n", {}, 1},
    {"negative", "-5\n", {}, 1},
};

class MusicDat : public ::testing::TestWithParam<TableCase> {};

TEST_P(MusicDat, Tones) {
  const TableCase& c = GetParam();
  MusicTable table;
  MusicFileError error = readMusicTable(c.text, table);
  EXPECT_EQ(error.line, c.badLine);
  if (c.badLine != 0) {
    EXPECT_FALSE(table.fromFile) << "the table is left as it was";
    return;
  }
  EXPECT_TRUE(table.fromFile);
  EXPECT_EQ(table.tones, c.tones);
}

INSTANTIATE_TEST_SUITE_P(Music, MusicDat, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

// A line that is not a number stops the program as any unchecked read of a number does.
TEST(MusicDatLoad, BadNumberIsARuntimeError) {
  TempDir dir;
  dir.write("music.dat", "440\r\nA4\r\n");  // any case finds the file
  SimMachine machine(dir.path());
  MusicTable table;
  try {
    loadMusicTable(machine, table);
    FAIL() << "no run-time error";
  } catch (const ProgramHalt& halt) {
    EXPECT_EQ(halt.exitCode, 106);
  }
  EXPECT_NE(machine.fatalReports().find("MUSIC.DAT line 2"), std::string::npos) << machine.fatalReports();
}

}  // namespace
}  // namespace korv::test
