// The start-up load on the simulated machine: the file, the log, the missing-file procedure and
// the safe save.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "config/exec_error.h"
#include "config/session_log.h"
#include "config/settings.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

// Member order matters: the machine is built on the directory's path, and the log on the machine
// and the settings, so each is declared after what it needs and destroyed before it.
struct Rig {
  TempDir dir;
  SimMachine machine{dir.path()};
  Settings settings;
  uint16_t activePort = 0;
  SessionLog log{machine, settings};

  // A fatal end inside loadSettings comes back here as an exit code instead of ending the test
  // process. A 0 does not prove that settings were loaded: the cases below where the configuration
  // program fails end with 0 too.
  int load() {
    return runGuarded(machine, [&] {
      loadSettings(machine, settings, activePort, log);
      return 0;
    });
  }
  // Rows count from 1 and are searched one at a time, so a text that wraps onto the next row is
  // not found. An empty text is found on row 1.
  bool screenHas(std::string_view text) {
    for (int row = 1; row <= kScreenRows; ++row) {
      if (machine.screen().rowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

std::string configWithLog(uint16_t port, const std::string& logName) {
  Settings s = newConfigSettings(port);
  s.logFileName = logName;
  return formatSettings(s);
}

TEST(LoadSettings, ReadsTheFileOpensTheLogAndSetsTheActivePort) {
  Rig rig;
  rig.dir.write("SCRIPTS.CFG", configWithLog(2, "SESSION.LOG"));
  ASSERT_EQ(rig.load(), 0);
  Settings expected = newConfigSettings(2);
  expected.logFileName = "SESSION.LOG";
  EXPECT_EQ(rig.settings, expected);
  EXPECT_EQ(rig.activePort, 2);
  EXPECT_TRUE(rig.log.isOpen());
  EXPECT_TRUE(rig.dir.exists("SESSION.LOG"));
}

TEST(LoadSettings, ACommandLineLogNameIsUsedAndSavedInPlaceOfTheFilesOne) {
  Rig rig;
  rig.dir.write("SCRIPTS.CFG", configWithLog(1, "OTHER.LOG"));
  // A name already in the settings before the load stands for one given on the command line.
  rig.settings.logFileName = "MY.LOG";
  ASSERT_EQ(rig.load(), 0);
  EXPECT_TRUE(rig.dir.exists("MY.LOG"));
  EXPECT_FALSE(rig.dir.exists("OTHER.LOG"));
  ASSERT_TRUE(saveSettings(rig.machine, rig.settings).ok);
  // No macro is set, so the line before the log name is blank; the port and the speed follow the
  // name, which ties it to its place in the file.
  EXPECT_NE(rig.dir.read("SCRIPTS.CFG").find("\r\n\r\nMY.LOG\r\n1\r\n2400\r\n"), std::string::npos);
}

TEST(LoadSettings, ABadNumberEndsTheProgramWithARuntimeErrorNamingTheLine) {
  Rig rig;
  std::string text = formatSettings(newConfigSettings(1));
  text.replace(text.find("\r\n2400\r\n"), 8, "\r\nfast\r\n");
  rig.dir.write("SCRIPTS.CFG", text);
  EXPECT_EQ(rig.load(), 106);
  EXPECT_NE(rig.machine.fatalReports().find("SCRIPTS.CFG line 73"), std::string::npos)
      << rig.machine.fatalReports();
}

TEST(LoadSettings, MissingFileRunsTheConfigurationProgramAndLoadsWhatItWrote) {
  Rig rig;
  rig.machine.onProgram("KORVCFG.EXE", [&](const std::string&, SimMachine&) {
    rig.dir.write("SCRIPTS.CFG", formatSettings(newConfigSettings(3)));
    return 0;
  });
  // The key is queued before the load because the missing-file notice waits for one before it
  // starts the program.
  rig.machine.typeKeys("x");
  ASSERT_EQ(rig.load(), 0);
  ASSERT_EQ(rig.machine.programCalls().size(), 1u);
  EXPECT_EQ(rig.machine.programCalls()[0].name, "KORVCFG.EXE");
  EXPECT_EQ(rig.machine.programCalls()[0].commandLine, "");
  EXPECT_EQ(rig.settings, newConfigSettings(3));
  EXPECT_EQ(rig.activePort, 3);
}

TEST(LoadSettings, MissingFileTextAndTheFailedStartsOfTheConfigurationProgram) {
  struct Case {
    const char* name;
    bool registered;  // a sim program answers; otherwise the start fails with DOS error 2
    int exitCode;
    bool writesFile;
    const char* shown;  // on the screen after the end, empty for none
  } cases[] = {
      {"program missing", false, 0, false, "Korvalin Plus External Program ERROR: File not found"},
      {"program aborted", true, 1, false, "Please press any key to contunue..."},
      {"success without a file", true, 0, false, "did not write SCRIPTS.CFG"},
  };
  for (const auto& c : cases) {
    Rig rig;
    if (c.registered) {
      rig.machine.onProgram("KORVCFG.EXE", [&](const std::string&, SimMachine&) { return c.exitCode; });
    }
    // The x answers the notice; the Enter is there for the error report, which waits for it when
    // the program cannot be started.
    rig.machine.typeKeys("x\r");
    EXPECT_EQ(rig.load(), 0) << c.name;
    EXPECT_TRUE(rig.screenHas(c.shown)) << c.name;
    EXPECT_FALSE(rig.dir.exists("SCRIPTS.CFG")) << c.name;
  }
  // The report cleared the window; what was there before is checked on a run that stops earlier.
  Rig before;
  // The checks run inside the simulated program, while the notice is still on the screen. Its exit
  // code 1 then ends the load without a file.
  before.machine.onProgram("KORVCFG.EXE", [&](const std::string&, SimMachine& m) {
    auto startsRow = [&](int row, std::string_view text) {
      return m.screen().rowText(row).rfind(text, 0) == 0;
    };
    EXPECT_TRUE(startsRow(1, "You are missing a vital file: SCRIPTS.CFG. "));
    EXPECT_TRUE(startsRow(2, "Korvalin Plus cannot function without this file "));
    EXPECT_TRUE(startsRow(3, "so it will now try to load the configuration program. "));
    EXPECT_TRUE(startsRow(4, std::string(80, ' ')));
    EXPECT_TRUE(startsRow(5, "Please press any key to contunue... "));
    EXPECT_TRUE(startsRow(6, "x "));
    EXPECT_EQ(m.screen().whereX(), 1);  // the echo is followed by a backspace
    return 1;
  });
  before.machine.typeKeys("x");
  EXPECT_EQ(before.load(), 0);
}

TEST(ExecErrorReport, ShowsTheDosErrorTextAndWaitsForEnter) {
  // The text is 92 characters long: 80 fill row 1 and the last 12, "f CONFIG.SYS", go to row 2.
  const std::string noMoreFiles =
      "Korvalin Plus External Program ERROR: No more files (increase \"FILES= \" number if CONFIG.SYS";
  // Error 4 is expected to show no text of its own, so the prompt follows the prefix directly on
  // row 1 and row 2 stays blank.
  struct Case {
    int dosError;
    std::string row1;
    std::string row2;
  } cases[] = {
      {8, "Korvalin Plus External Program ERROR: Not enough memory", "Press enter to continue."},
      {18, noMoreFiles.substr(0, 80), noMoreFiles.substr(80)},  // a long text wraps
      {4, "Korvalin Plus External Program ERROR: Press enter to continue.", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    SimMachine machine(dir.path());
    machine.typeKeys("\r");
    reportExecError(machine, ProgramResult{c.dosError, 0});
    auto trimmed = [&](int row) {
      std::string text = machine.screen().rowText(row);
      // On a blank row find_last_not_of returns npos, and adding 1 wraps it to 0, which gives the
      // empty string.
      return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(trimmed(1), c.row1);
    EXPECT_EQ(trimmed(2), c.row2);
    EXPECT_EQ(machine.keyboard().waiting(), 0u) << "Enter was read";
  }
  // A program that ran and failed on its own is not reported.
  TempDir dir;
  SimMachine machine(dir.path());
  machine.screen().write("kept");
  reportExecError(machine, ProgramResult{0, 1});
  EXPECT_EQ(machine.screen().rowText(1).substr(0, 4), "kept");
}

TEST(SaveSettings, ReplacesTheFileWholeAndKeepsItsNameCase) {
  Rig rig;
  rig.dir.write("scripts.cfg", "old\r\n");
  Settings s = newConfigSettings(2);
  s.macros[0] = "hello";
  ASSERT_TRUE(saveSettings(rig.machine, s).ok);
  EXPECT_EQ(rig.dir.read("scripts.cfg"), formatSettings(s));
  // Where the host's file names are case-sensitive, the save must not leave a differing second
  // file under the upper-case name; where they are not, both names reach the same file.
  EXPECT_FALSE(rig.dir.exists("SCRIPTS.CFG") && rig.dir.read("SCRIPTS.CFG") != formatSettings(s));
  ASSERT_EQ(rig.load(), 0);
  EXPECT_EQ(rig.settings, s);
}

TEST(SaveSettings, AFailedWriteSaysSoAndLeavesTheOldFile) {
  Rig rig;
  // A directory in the file's place: the new file can be written but never renamed over it.
  ASSERT_EQ(::mkdir(rig.dir.file("SCRIPTS.CFG").c_str(), 0755), 0);
  rig.dir.write("SCRIPTS.CFG/keep", "x");
  SaveResult result = saveSettings(rig.machine, newConfigSettings(1));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message.rfind("SCRIPTS.CFG not saved: ", 0), 0u) << result.message;
  EXPECT_LT(result.message.size(), 80u);
  EXPECT_EQ(rig.dir.read("SCRIPTS.CFG/keep"), "x");
}

}  // namespace
}  // namespace korv
