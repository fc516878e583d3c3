/*
 * Runs the whole program on a simulated machine with a log in a temporary directory, then checks
 * the exit code and what is left on the screen. The fixture's run() sets the arguments and queues
 * the keys before the program starts, so a test gives all its answers at once. runGuarded hands
 * back an exit code also when the program ends through halt or runtimeError instead of returning
 * from run(). Two tests build machines of their own, as they start the program several times.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sim/sim_machine.h"
#include "stats/korvstat.h"
#include "stats/tests/log_builder.h"

namespace korv::stats {
namespace {

using testing::connected;
using testing::dropped;
using testing::logLine;

// The background is black, number 0, so the attribute byte is just the foreground number, such as
// 10 for light green.
constexpr uint8_t kOnBlack(int colour) { return static_cast<uint8_t>(colour); }

class KorvStatTest : public ::testing::Test {
 protected:
  void writeLog(const std::string& log) { dir.write("KORVALIN.LOG", log); }
  int run(std::vector<std::string> args, std::string_view keys = "") {
    machine.setArguments(std::move(args));
    machine.typeKeys(keys);
    return runGuarded(machine, [this] { return KorvStat(machine).run(); });
  }
  // The screen row that begins with `prefix`, or 0.
  int rowStarting(std::string_view prefix) {
    for (int row = 1; row <= kScreenRows; ++row) {
      if (machine.screen().rowText(row).starts_with(prefix)) return row;
    }
    return 0;
  }
  std::string trimmedRow(int row) {
    std::string text = machine.screen().rowText(row);
    // On a blank row find_last_not_of gives npos, npos + 1 wraps to 0, and the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // Declared before the machine, which is constructed from its path.
  TempDir dir;
  SimMachine machine{dir.path()};
};

// Entry 12 adds 1:2:3 and 0:2:3 to 1:4:6; entry 3 has only 0:0:9.
const std::string kLog = logLine("Korvalin Plus started.") + connected(12) + dropped(1, 2, 3) + connected(3) +
                         dropped(0, 0, 9) + connected(12) + dropped(0, 2, 3) + logLine("Korvalin Plus exited.");

TEST_F(KorvStatTest, CommandLineEntryAndLogGiveTheTotal) {
  writeLog(kLog);
  EXPECT_EQ(run({"12", "korvalin.log"}), 0);  // the name is found whatever its case
  int row = rowStarting("Total connect time: ");
  ASSERT_NE(row, 0);
  EXPECT_EQ(trimmedRow(row), "Total connect time: 1:4:6");
  EXPECT_EQ(machine.screen().attrAt(1, row), kOnBlack(10));
}

TEST_F(KorvStatTest, CommandLineEntryKeepsItsLeadingBlanksAndZeros) {
  writeLog(kLog);
  EXPECT_EQ(run({"  003", "KORVALIN.LOG", "ignored"}), 0);
  EXPECT_EQ(trimmedRow(rowStarting("Total")), "Total connect time: 0:0:9");
}

TEST_F(KorvStatTest, WrongCommandLineShowsTheUsage) {
  // The first three fail as numbers, the last two on the log: one is missing, the other is a
  // directory.
  const std::vector<std::vector<std::string>> lines = {
      {"#12", "KORVALIN.LOG"}, {"12x", "KORVALIN.LOG"}, {"", "KORVALIN.LOG"},
      {"12", "MISSING.LOG"},   {"12", "SUB"},
  };
  for (const auto& args : lines) {
    TempDir other;
    other.write("KORVALIN.LOG", kLog);
    std::filesystem::create_directory(other.file("SUB"));
    SimMachine m(other.path());
    m.setArguments(args);
    EXPECT_EQ(runGuarded(m, [&m] { return KorvStat(m).run(); }), 2) << args[0] << " " << args[1];
    EXPECT_EQ(m.screen().rowText(1).substr(0, 33), "Usage: KORVSTAT [logfile] [entry]");
    EXPECT_EQ(m.screen().rowText(3).substr(0, 59), "Logfile is the filename of the Korvalin Plus log to search.");
    EXPECT_EQ(m.screen().rowText(4).substr(0, 50), "Entry is the dialing directory entry to calculate.");
    EXPECT_EQ(m.screen().attrAt(1, 1), kOnBlack(11));
  }
}

TEST_F(KorvStatTest, QuestionsAskForTheEntryAndTheLog) {
  // The pattern "Connected to #7" also matches the start of "#70", so 7 s and 60 s make 67 s,
  // shown as 0:1:7.
  writeLog(connected(7) + dropped(0, 0, 7) + connected(70) + dropped(0, 1, 0));
  EXPECT_EQ(run({}, "#007\rKORVALIN.LOG\r"), 0);
  // The echo keeps the text as typed; only the search pattern loses the "#" and the zeros.
  EXPECT_EQ(trimmedRow(1), "Dialing directory entry to use (1-300)? #007");
  EXPECT_EQ(machine.screen().attrAt(1, 1), kOnBlack(14));
  EXPECT_EQ(trimmedRow(3), "Log file to use? KORVALIN.LOG");
  int wait = rowStarting("Please wait...");
  ASSERT_NE(wait, 0);
  EXPECT_EQ(machine.screen().attrAt(1, wait), kOnBlack(11));
  EXPECT_EQ(trimmedRow(wait + 3), "space. Abort by using CTRL-BREAK at any time.");
  EXPECT_EQ(machine.screen().attrAt(1, wait + 1), kOnBlack(7));
  EXPECT_EQ(trimmedRow(wait + 4), "Total connect time: 0:1:7");
}

TEST_F(KorvStatTest, MissingLogIsAskedForAgain) {
  writeLog(connected(3) + dropped(0, 0, 5));
  EXPECT_EQ(run({}, "3\rNOPE.LOG\rKORVALIN.LOG\r"), 0);
  EXPECT_EQ(trimmedRow(3), "Log file to use? KORVALIN.LOG");  // the old name is cleared
  EXPECT_NE(rowStarting("Total connect time: 0:0:5"), 0);
}

TEST_F(KorvStatTest, MissingLogSaysFileNotFound) {
  writeLog("");
  // Input ends while the program waits for the second name: it stops there, message on screen.
  run({}, "3\rNOPE.LOG\r");
  int row = rowStarting("File not found!");
  ASSERT_NE(row, 0);
  EXPECT_EQ(machine.screen().attrAt(1, row), kOnBlack(12));
  EXPECT_EQ(rowStarting("Total"), 0);
}

TEST_F(KorvStatTest, CtrlBreakEndsTheProgramAtAnyPoint) {
  writeLog(connected(3) + dropped(0, 0, 5));
  // At the first question, inside each answer, and during the search.
  for (std::string_view keys : {"\x03", "12\x03", "3\rKORV\x03", "3\rKORVALIN.LOG\r\x03"}) {
    SimMachine m(dir.path());
    // In the last case Ctrl-C is queued behind the Enter of the file name, so checkBreak finds it
    // before the first read.
    m.typeKeys(keys);
    EXPECT_EQ(runGuarded(m, [&m] { return KorvStat(m).run(); }), kBreakExitCode) << keys;
    for (int row = 1; row <= kScreenRows; ++row) EXPECT_FALSE(m.screen().rowText(row).starts_with("Total")) << keys;
  }
}

TEST_F(KorvStatTest, LogCutInsideATimeIsARunTimeError) {
  // Only three bytes of the time, " 1:", follow the drop text.
  writeLog(connected(3) + "Carrier dropped after  1:");
  EXPECT_EQ(run({"3", "KORVALIN.LOG"}), kReadErrorNumber);
  EXPECT_EQ(rowStarting("Total"), 0);
  EXPECT_NE(machine.fatalReports().find("100"), std::string::npos);
}

TEST_F(KorvStatTest, EmptyLogGivesZero) {
  // The first read gets 0 bytes, which ends the scan without an error and with a total of 0.
  writeLog("");
  EXPECT_EQ(run({"3", "KORVALIN.LOG"}), 0);
  EXPECT_NE(rowStarting("Total connect time: 0:0:0"), 0);
}

}  // namespace
}  // namespace korv::stats
