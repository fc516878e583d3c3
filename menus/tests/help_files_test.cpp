// Where the data files are found (the current directory, beside the program, the installation's
// data directory, in that order) and the reading of a screen file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "menus/help_files.h"
#include "platform/sim_machine.h"

namespace korv {
namespace {

// Checks findHelpFile, the places that helpPlacesFor and helpPlacesOf give it, and readScreenFile,
// all on real files in temporary directories. In the lookup table each stored copy contains the
// name of its own place, so reading the found path back shows which copy won. The SimMachine's
// root serves as the current directory, the first place searched. Each case has new directories
// and a new machine, so no copy is left from the case before.
TEST(HelpFiles, LookupOrder) {
  struct Case {
    const char* name;
    bool here, beside, data;
    const char* found;  // "here", "beside", "data" or nullptr
    const char* stored = "KORVHELP.SCN";
  } cases[] = {
      {"everywhere: the current directory wins", true, true, true, "here"},
      {"then beside the program", false, true, true, "beside"},
      {"then the data directory", false, false, true, "data"},
      {"nowhere", false, false, false, nullptr},
      {"any case in the current directory", true, false, false, "here", "korvhelp.scn"},
      {"small letters as a package may keep them", false, false, true, "data", "korvhelp.scn"},
  };
  for (const Case& c : cases) {
    TempDir root;
    // mkdir makes one level at a time, so /share has to come before /share/korvalin.
    for (const char* sub : {"/work", "/bin", "/share", "/share/korvalin"}) ::mkdir((root.path() + sub).c_str(), 0755);
    if (c.here) root.write(std::string("work/") + c.stored, "here");
    if (c.beside) root.write(std::string("bin/") + c.stored, "beside");
    if (c.data) root.write(std::string("share/korvalin/") + c.stored, "data");
    SimMachine machine(root.path() + "/work");
    std::optional<std::string> path = findHelpFile(machine, "KORVHELP.SCN", helpPlacesFor(root.path() + "/bin"));
    if (!c.found) {
      EXPECT_FALSE(path) << c.name;
      continue;
    }
    // A missing path ends the test here, since the next line dereferences it; the remaining cases
    // then do not run.
    ASSERT_TRUE(path) << c.name;
    EXPECT_EQ(readFileBytes(*path).value_or(""), c.found) << c.name;
  }
}

TEST(HelpFiles, PlacesOfAProgramAndOfTheSimMachine) {
  HelpPlaces installed = helpPlacesFor("/usr/bin");
  EXPECT_EQ(installed.programDirectory, "/usr/bin");
  EXPECT_EQ(installed.dataDirectory, "/usr/share/korvalin");
  TempDir dir;
  SimMachine machine(dir.path());
  HelpPlaces sim = helpPlacesOf(machine);
  EXPECT_TRUE(sim.programDirectory.empty() && sim.dataDirectory.empty());
  // A directory of that name is no file.
  ::mkdir(dir.file("KEYWORDS.DAT").c_str(), 0755);
  EXPECT_FALSE(findHelpFile(machine, "KEYWORDS.DAT"));
  // The machine's program directory is where a program looks beside itself.
  TempDir bin;
  bin.write("KEYWORDS.DAT", "x");
  machine.setSuiteDirectory(bin.path());
  EXPECT_EQ(helpPlacesOf(machine).programDirectory, bin.path());
  // The directory KEYWORDS.DAT still stands in the current directory, so the search has to pass
  // over it to reach the file beside the program.
  EXPECT_EQ(findHelpFile(machine, "KEYWORDS.DAT"), bin.file("KEYWORDS.DAT"));
}

TEST(HelpFiles, ScreenFileTakesTheFirst4000Bytes) {
  TempDir dir;
  // A hundred bytes more than 80 x 25 cells of two bytes; index 3999 is the last that fits.
  std::string bytes(4100, 'x');
  bytes[0] = 'A';
  bytes[3999] = 'Z';
  dir.write("LONG.SCN", bytes);
  dir.write("SHORT.SCN", std::string(3999, 'y'));
  VideoMemory video{};
  EXPECT_EQ(readScreenFile(dir.file("LONG.SCN"), video), ScreenFileRead::Loaded);
  EXPECT_EQ(video[0], 'A');
  EXPECT_EQ(video[3999], 'Z');
  VideoMemory untouched{};
  EXPECT_EQ(readScreenFile(dir.file("SHORT.SCN"), untouched), ScreenFileRead::Short);
  // The file held only 'y', so a 0 here shows that a short file did not reach the first byte.
  EXPECT_EQ(untouched[0], 0);
  EXPECT_EQ(readScreenFile(dir.file("NONE.SCN"), untouched), ScreenFileRead::Missing);
}

}  // namespace
}  // namespace korv
