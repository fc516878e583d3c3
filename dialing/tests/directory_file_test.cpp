#include <gtest/gtest.h>

#include <filesystem>

#include "dialing/directory_file.h"
#include "dialing/directory_format.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

TEST(DirectoryFile, MissingFileLeavesTheEntriesAlone) {
  TempDir dir;
  SimMachine machine(dir.path());
  Directory d = startDirectory();
  EXPECT_EQ(readDirectory(machine, d), DirectoryRead::missing);
  EXPECT_EQ(d, startDirectory());
}

TEST(DirectoryFile, WriteReplacesTheOldFileAndLeavesNothingBesideIt) {
  TempDir dir;
  dir.write("DIALING.DIR", "old contents that are not a directory");
  SimMachine machine(dir.path());
  Directory d;
  d[4].name = "Night Owl BBS";
  d[4].number = "555-1234";
  writeDirectory(machine, d);
  EXPECT_EQ(dir.read("DIALING.DIR"), formatDirectory(d));
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);

  Directory back = startDirectory();
  ASSERT_EQ(readDirectory(machine, back), DirectoryRead::ok);
  EXPECT_EQ(back, d);
}

TEST(DirectoryFile, FoundWhateverTheCaseOfItsName) {
  TempDir dir;
  dir.write("dialing.dir", "Lower\r\n");
  SimMachine machine(dir.path());
  Directory d;
  ASSERT_EQ(readDirectory(machine, d), DirectoryRead::ok);
  EXPECT_EQ(d[0].name, "Lower");
  writeDirectory(machine, d);
  EXPECT_EQ(dir.read("dialing.dir").substr(0, 7), "Lower\r\n");
  EXPECT_FALSE(dir.exists("DIALING.DIR"));
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// A write that cannot finish ends the program with a report and leaves what was there alone.
// (A non-empty directory in the file's place makes the final rename fail, even for root.)
TEST(DirectoryFile, AFailedWriteIsReportedAndLeavesWhatWasThere) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("DIALING.DIR"));
  dir.write("DIALING.DIR/keep", "kept");
  SimMachine machine(dir.path());
  Directory d;
  d[0].name = "New Board";
  int code = runGuarded(machine, [&] {
    writeDirectory(machine, d);
    return 0;
  });
  EXPECT_EQ(code, 101);
  EXPECT_NE(machine.fatalReports().find("DIALING.DIR"), std::string::npos);
  EXPECT_EQ(dir.read("DIALING.DIR/keep"), "kept");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);  // no half-written file left beside it
}

}  // namespace
}  // namespace korv
