// Saving SCRIPTS.CFG on a full disk and with the program killed during the save: the setup's save
// says what went wrong and the old file stays whole; a kill leaves the old or the new file.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/sim/sim_machine.h"
#include "platform/tests/save_faults.h"

namespace korv {
namespace {

Settings settingsWithInit(const std::string& init) {
  Settings s;
  s.modemInit = init;
  return s;
}

TEST(SettingsSaveFaults, FullDiskReportsAndKeepsTheOldFile) {
  TempDir dir;
  SimMachine machine(dir.path());
  std::string old = formatSettings(settingsWithInit("ATZ|"));
  dir.write("SCRIPTS.CFG", old);
  int code = test::saveOnFullDisk(512, [&] {
    SaveResult r = saveSettings(machine, settingsWithInit("AT&F|"));
    // What the setup shows on the status row: the file, why, on one row.
    return r.ok || r.message.find("SCRIPTS.CFG not saved: ") != 0 || r.message.size() >= 80;
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(dir.read("SCRIPTS.CFG"), old);
  EXPECT_EQ(test::directoryNames(dir.path()), std::vector<std::string>{"SCRIPTS.CFG"});
}

TEST(SettingsSaveFaults, KilledDuringSavesLeavesAWholeFile) {
  TempDir dir;
  SimMachine machine(dir.path());
  const Settings versions[2] = {settingsWithInit("ATZ|"), settingsWithInit("AT&F&C1&D2|")};
  const std::string files[2] = {formatSettings(versions[0]), formatSettings(versions[1])};
  dir.write("SCRIPTS.CFG", files[1]);
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    test::killDuringSaves(std::uniform_int_distribution<useconds_t>(100, 10000)(random),
                          [&](unsigned n) { (void)saveSettings(machine, versions[n % 2]); });
    std::string now = dir.read("SCRIPTS.CFG");
    ASSERT_TRUE(now == files[0] || now == files[1]) << "round " << round << ": " << now.size() << " bytes";
    ASSERT_EQ(test::strayFiles(dir.path(), "SCRIPTS.CFG"), std::vector<std::string>{}) << "round " << round;
  }
  // The next save clears what a kill left.
  ASSERT_TRUE(saveSettings(machine, versions[0]).ok);
  EXPECT_EQ(test::directoryNames(dir.path()), std::vector<std::string>{"SCRIPTS.CFG"});
}

}  // namespace
}  // namespace korv
