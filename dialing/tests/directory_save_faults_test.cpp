// Writing DIALING.DIR on a full disk and with the program killed during the write: the write ends
// the program with its runtime error and the old directory stays whole; a kill leaves the old or
// the new directory, never a mix, never a temporary file.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dialing/directory_file.h"
#include "dialing/directory_format.h"
#include "platform/machine.h"
#include "platform/sim/sim_machine.h"
#include "platform/tests/save_faults.h"

namespace korv {
namespace {

Directory directoryNamed(const std::string& name) {
  Directory d = startDirectory();
  for (DialEntry& e : d) {
    e.name = name;
    e.number = "555-1234";
  }
  return d;
}

TEST(DirectorySaveFaults, FullDiskEndsWithTheWriteErrorAndKeepsTheOldDirectory) {
  TempDir dir;
  std::string old = formatDirectory(directoryNamed("Old board"));
  dir.write("DIALING.DIR", old);
  int code = test::saveOnFullDisk(4096, [&] {
    SimMachine machine(dir.path());
    try {
      writeDirectory(machine, directoryNamed("New board"));
    } catch (const ProgramHalt& halt) {
      return machine.fatalReports().find("writing DIALING.DIR") == std::string::npos || halt.exitCode != 101;
    }
    return true;
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(dir.read("DIALING.DIR"), old);
  EXPECT_EQ(test::directoryNames(dir.path()), std::vector<std::string>{"DIALING.DIR"});
}

TEST(DirectorySaveFaults, KilledDuringWritesLeavesAWholeDirectory) {
  TempDir dir;
  const std::string files[2] = {formatDirectory(directoryNamed("First")), formatDirectory(directoryNamed("Second board"))};
  dir.write("DIALING.DIR", files[1]);
  std::mt19937 random(3);
  for (int round = 0; round < 20; ++round) {
    test::killDuringSaves(std::uniform_int_distribution<useconds_t>(100, 10000)(random), [&](unsigned n) {
      SimMachine machine(dir.path());
      writeDirectory(machine, directoryNamed(n % 2 ? "Second board" : "First"));
    });
    std::string now = dir.read("DIALING.DIR");
    ASSERT_TRUE(now == files[0] || now == files[1]) << "round " << round << ": " << now.size() << " bytes";
    ASSERT_EQ(test::strayFiles(dir.path(), "DIALING.DIR"), std::vector<std::string>{}) << "round " << round;
  }
  // The next save clears what a kill left.
  SimMachine machine(dir.path());
  writeDirectory(machine, directoryNamed("First"));
  EXPECT_EQ(test::directoryNames(dir.path()), std::vector<std::string>{"DIALING.DIR"});
}

}  // namespace
}  // namespace korv
