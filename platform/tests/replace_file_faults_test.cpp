// The one way every suite file is saved, under the two faults that would leave half a file: a full
// disk during the write, and the program killed (kill -9, a crash, the power) during the save.
// Either the old file or the new one stays, whole, and no temporary file is left beside it but
// the new file of a save killed between its last two calls, which the next save removes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/output_file.h"
#include "platform/sim/sim_machine.h"
#include "platform/tests/save_faults.h"

namespace korv {
namespace {

TEST(ReplaceFileFaults, FullDiskKeepsTheOldFileAndLeavesNothingBehind) {
  TempDir dir;
  dir.write("SCRIPTS.CFG", "old contents");
  std::string big(64 * 1024, 'n');
  // The limit falls inside the write, past its first blocks.
  EXPECT_EQ(test::saveOnFullDisk(16 * 1024, [&] { return replaceFile(dir.file("SCRIPTS.CFG"), big).ok(); }), 1);
  EXPECT_EQ(dir.read("SCRIPTS.CFG"), "old contents");
  EXPECT_EQ(test::directoryNames(dir.path()), std::vector<std::string>{"SCRIPTS.CFG"});
  // A new file that cannot be written at all is not created either.
  EXPECT_EQ(test::saveOnFullDisk(0, [&] { return replaceFile(dir.file("DIALING.DIR"), big).ok(); }), 1);
  EXPECT_EQ(test::directoryNames(dir.path()), std::vector<std::string>{"SCRIPTS.CFG"});
}

TEST(ReplaceFileFaults, KilledDuringSavesLeavesTheOldOrTheNewFileWhole) {
  TempDir dir;
  // Two contents of different lengths, so that a mix or a cut shows.
  const std::string contents[2] = {std::string(300 * 1024, 'a'), std::string(200 * 1024, 'b')};
  dir.write("DIALING.DIR", contents[1]);
  std::mt19937 random(25);
  for (int round = 0; round < 25; ++round) {
    test::killDuringSaves(std::uniform_int_distribution<useconds_t>(200, 20000)(random), [&](unsigned n) {
      (void)replaceFile(dir.file("DIALING.DIR"), contents[n % 2]);
    });
    std::string now = dir.read("DIALING.DIR");
    ASSERT_TRUE(now == contents[0] || now == contents[1]) << "round " << round << ": " << now.size() << " bytes";
    ASSERT_EQ(test::strayFiles(dir.path(), "DIALING.DIR"), std::vector<std::string>{}) << "round " << round;
  }
  // The next save clears what a kill left.
  ASSERT_TRUE(replaceFile(dir.file("DIALING.DIR"), contents[0]).ok());
  EXPECT_EQ(test::directoryNames(dir.path()), std::vector<std::string>{"DIALING.DIR"});
}

}  // namespace
}  // namespace korv
