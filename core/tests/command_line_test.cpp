/*
 * Tests the command line at two levels. A table of parameter lists goes straight through
 * scanCommandLine, and then whole programs are started with options to see what reaches the
 * screen, the settings, the log and the line. The second group depends on the order in startUp,
 * where options are acted on before the settings file is loaded and the log is started.
 */
#include <gtest/gtest.h>

#include "core/command_line.h"
#include "core/tests/terminal_fixture.h"

namespace korv::testing {
namespace {

struct OptionCase {
  std::vector<std::string> parameters;
  CommandLineAction action;
  bool quiet;
  // No value means that no name was given, which is not the same as an empty name.
  std::optional<std::string> logName;
};

TEST(CommandLineTest, OptionsByTheirSecondCharacter) {
  // /L takes the next parameter whatever it looks like, so "/L", "/Q" logs to "/Q" and leaves
  // quiet off. Help and setup end the scan, so an option counts only when it stands before them.
  const std::vector<OptionCase> cases = {
      {{"-q"}, CommandLineAction::run, true, {}},
      {{"/Q"}, CommandLineAction::run, true, {}},
      {{"xQ"}, CommandLineAction::run, true, {}},
      {{"/quiet"}, CommandLineAction::run, true, {}},
      {{"Q"}, CommandLineAction::run, false, {}},
      {{"/L", "MY.LOG", "/Q"}, CommandLineAction::run, true, "MY.LOG"},
      {{"/L", "/Q"}, CommandLineAction::run, false, "/Q"},
      {{"-l", "KORVALIN.LOG"}, CommandLineAction::run, false, "KORVALIN.LOG"},
      {{"/L"}, CommandLineAction::run, false, {}},
      {{"/Q", "/?"}, CommandLineAction::help, true, {}},
      {{"/?", "/Q"}, CommandLineAction::help, false, {}},
      {{"/m", "/L", "X.LOG"}, CommandLineAction::setup, false, {}},
      {{"/Z", "hello"}, CommandLineAction::run, false, {}},
      // Only the first ten characters are looked at; the second is among them.
      {{"/Qxxxxxxxxxxxxxx"}, CommandLineAction::run, true, {}},
  };
  for (const OptionCase& c : cases) {
    CommandLine result = scanCommandLine(c.parameters);
    std::string label = ::testing::PrintToString(c.parameters);
    EXPECT_EQ(result.action, c.action) << label;
    EXPECT_EQ(result.quietMode, c.quiet) << label;
    EXPECT_EQ(result.logFileName, c.logName) << label;
  }
}

class CommandLineRunTest : public TerminalTest {};

TEST_F(CommandLineRunTest, HelpIsWrittenAndNothingIsLogged) {
  // The log name in the file must have no effect in either order, because help halts the program
  // before the settings are read.
  for (auto arguments : {std::vector<std::string>{"/Q", "/?"}, std::vector<std::string>{"/?", "/Q"}}) {
    writeSettings([](Settings& s) { s.logFileName = "KORV.LOG"; });
    EXPECT_EQ(runProgram(arguments), 0);
    EXPECT_FALSE(dir.exists("KORV.LOG"));
  }
  // The help is written where the cursor is, in the terminal window under the status row.
  EXPECT_EQ(row(2), "Korvalin Plus Command Line Options");
  // As many dashes as the title above has characters.
  EXPECT_EQ(row(3), std::string(34, '-'));
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(5), "/M               Setup");
  EXPECT_EQ(row(6), "/L KORVALIN.LOG  Log to file KORVALIN.LOG");
  EXPECT_EQ(row(7), "/Q               Quiet mode (no beep)");
  EXPECT_EQ(row(8), "/?               This screen");
  EXPECT_EQ(row(10), "\"/\" may be substituted by \"-\"");
}

TEST_F(CommandLineRunTest, SetupRunsBeforeTheConfigurationAndEnds) {
  writeSettings([](Settings& s) { s.logFileName = "KORV.LOG"; });
  machine.setArguments({"/M"});
  terminal = std::make_unique<Terminal>(machine);
  EXPECT_EQ(runGuarded(machine, [this] { return terminal->run(); }), 0);
  EXPECT_EQ(terminal->settings.baudRate, 2400);  // still the built-in value: the file was not read
  EXPECT_FALSE(dir.exists("KORV.LOG"));
  // Setup halts before the port is opened, so not even the modem's init string goes out.
  EXPECT_TRUE(line->sent.empty());
}

TEST_F(CommandLineRunTest, LogOptionWinsOverTheFileAndQuietIsSet) {
  writeSettings([](Settings& s) { s.logFileName = "FILE.LOG"; });
  start({"/L", "MY.LOG", "/Q"});
  EXPECT_TRUE(terminal->state.quietMode);
  // The option is stored before the file is loaded, so this holds only if loading leaves a name
  // that is already set alone.
  EXPECT_EQ(terminal->settings.logFileName, "MY.LOG");
  EXPECT_NE(dir.read("MY.LOG").find("Korvalin Plus started."), std::string::npos);
  EXPECT_FALSE(dir.exists("FILE.LOG"));
}

}  // namespace
}  // namespace korv::testing
