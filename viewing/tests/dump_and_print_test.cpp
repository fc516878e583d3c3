// The screen dump (Alt-L) and printing a file (Alt-P).

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_files.h"
#include "platform/machine_config.h"
#include "platform/sim/sim_machine.h"
#include "viewing/print_file.h"
#include "viewing/screen_dump.h"
#include "viewing/tests/scripted_prompts.h"

namespace korv {
namespace {

// Each test gets a fresh fixture, so files and scripted answers carry over only between the cases
// of a loop. The dump is written through DosFiles into a temporary directory and read back from
// there, while ScriptedPrompts plays the user and records what was asked, logged and shown.
class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.write("status line");
    // The window starts at screen row 2, so the next write lands there and the status line stays
    // in row 1.
    screen.setWindow(1, 2, kScreenColumns, kScreenRows);
    screen.write("first row\r\nsecond row");
  }
  TempDir dir;
  MachineConfig config;
  // Built from config and dir, so it must be declared after both: members are initialised in
  // declaration order.
  DosFiles files{config, dir.path()};
  Screen screen;
  test::ScriptedPrompts prompts;
};

TEST_F(DumpTest, TwoThousandBytesStatusLineFirst) {
  prompts.answers = {"SCREEN.TXT"};
  dumpScreen(prompts, files, screen);
  const std::string dump = dir.read("SCREEN.TXT");
  // 25 rows of 80 characters, without attributes or line ends, so screen row r starts at offset (r
  // - 1) * 80.
  ASSERT_EQ(dump.size(), 2000u);
  EXPECT_EQ(dump.substr(0, 11), "status line");
  EXPECT_EQ(dump.substr(80, 9), "first row");
  EXPECT_EQ(dump.substr(160, 10), "second row");
  EXPECT_EQ(dump.find('\n'), std::string::npos);
  EXPECT_EQ(prompts.questions, std::vector<std::string>{"Dump screen to what file?"});
  EXPECT_EQ(prompts.logged, std::vector<std::string>{"Screen Dumped to SCREEN.TXT"});
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"Screen dumped to SCREEN.TXT."});
}

TEST_F(DumpTest, ExistingFileAnswers) {
  struct Case {
    std::vector<std::string> answers;
    size_t size;
    size_t questions;
  };
  // The size tells what happened to the 3 bytes of "old": 2003 is appended, 2000 overwritten, 3
  // left alone. The question count includes the one for the name, so "y", "n", "A" makes four.
  const Case cases[] = {
      {{"s.txt", "a"}, 2003, 2},
      {{"s.txt", ""}, 2000, 2},          // Enter overwrites
      {{"s.txt", "O"}, 2000, 2},
      {{"s.txt", "y", "n", "A"}, 2003, 4},  // other answers are asked again
      {{"s.txt", "X"}, 3, 2},
  };
  for (const Case& c : cases) {
    dir.write("s.txt", "old");
    // Clears the recorded questions and log lines too, since the checks below expect those of one
    // case only.
    prompts = {};
    prompts.answers.assign(c.answers.begin(), c.answers.end());
    dumpScreen(prompts, files, screen);
    EXPECT_EQ(dir.read("s.txt").size(), c.size) << c.answers.back();
    EXPECT_EQ(prompts.questions.size(), c.questions);
    EXPECT_EQ(prompts.questions[1], "File already exists: [A]ppend, [O]verwrite, or E[X]it?");
    EXPECT_EQ(prompts.logged, std::vector<std::string>{"Screen Dumped to s.txt"});  // also after "X"
  }
}

TEST_F(DumpTest, PickerWhenNoNameAndMessagesForFailures) {
  prompts.pickAnswers = {"PICKED.TXT"};
  dumpScreen(prompts, files, screen);
  EXPECT_EQ(prompts.masks, std::vector<std::string>{""});
  EXPECT_EQ(dir.read("PICKED.TXT").size(), 2000u);

  prompts = {};
  dumpScreen(prompts, files, screen);  // nothing typed, nothing picked
  EXPECT_TRUE(prompts.logged.empty());

  prompts = {};
  // On Linux this device can be opened but refuses every write as full, so the error comes from
  // writing, not from opening.
  prompts.answers = {"/dev/full"};
  dumpScreen(prompts, files, screen);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"Cannot write /dev/full: No space left on device"});
}

TEST(PrintFile, LinesWithCrLfCutAt255) {
  TempDir dir;
  MachineConfig config;
  DosFiles files{config, dir.path()};
  SimPrinter printer;
  struct Case {
    std::string contents;
    std::string printed;
  };
  // Of the 300 characters the last 45 are dropped, not carried over to a second printed line.
  const Case cases[] = {
      {"one\r\ntwo\n", "one\r\ntwo\r\n"},
      {"no end", "no end\r\n"},
      {"", "\r\n"},  // an empty file prints one empty line
      {std::string(300, 'w') + "\n", std::string(255, 'w') + "\r\n"},
  };
  for (const Case& c : cases) {
    // Written in lower case but asked for as P.TXT, so the lookup has to ignore case.
    dir.write("p.txt", c.contents);
    printer.output.clear();
    test::ScriptedPrompts prompts;
    prompts.answers = {"P.TXT"};
    EXPECT_EQ(printFile(prompts, files, printer), PrintOutcome::printed);
    EXPECT_EQ(printer.output, c.printed);
    EXPECT_TRUE(prompts.messages.empty());
  }
  // Only the output is cleared between cases, so the job count adds up, the empty file included.
  EXPECT_EQ(printer.jobs, 4);
}

TEST(PrintFile, MissingFileAndNoPrinter) {
  TempDir dir;
  MachineConfig config;
  DosFiles files{config, dir.path()};
  SimPrinter printer;
  test::ScriptedPrompts prompts;
  prompts.answers = {"gone.txt"};
  EXPECT_EQ(printFile(prompts, files, printer), PrintOutcome::notFound);
  EXPECT_EQ(prompts.beeps, 3);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"File gone.txt not Found!"});

  dir.write("here.txt", "a\nb\n");
  printer.offline = true;
  prompts = {};
  prompts.answers = {"here.txt"};
  EXPECT_EQ(printFile(prompts, files, printer), PrintOutcome::printerFailed);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"Printer not ready: printing here.txt stopped."});

  // The printer is still offline, but with no name given the call ends before that can raise a
  // message.
  prompts = {};
  EXPECT_EQ(printFile(prompts, files, printer), PrintOutcome::nothing);
  EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
}  // namespace korv
