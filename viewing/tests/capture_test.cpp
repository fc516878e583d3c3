// Capture: what the step lets through, the Alt-F10 dialogue, a full disk, and the file reaching
// the disk at every end of the program.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "platform/dos_files.h"
#include "platform/machine_config.h"
#include "platform/sim/sim_machine.h"
#include "viewing/capture.h"
#include "viewing/tests/scripted_prompts.h"

namespace korv {
namespace {

class CaptureTest : public ::testing::Test {
 protected:
  TempDir dir;
  MachineConfig config;
  DosFiles files{config, dir.path()};
  Capture capture;
  test::ScriptedPrompts prompts;
};

TEST_F(CaptureTest, StepLeavesOutSequencesCodesEscAndCtrlV) {
  struct Fed {
    uint8_t c;
    bool ansiConsumed, inColourCode, ansiOn, avatarOn;
  };
  // As the pipeline hands them over: "[1;33m" consumed by the interpreter, then a word, line ends,
  // a bell, a colour code being collected, ESC and Ctrl-V with and without their emulations.
  const Fed fed[] = {
      {27, true, false, true, false},  {0, true, false, true, false},   {'H', false, false, true, false},
      {'i', false, false, true, false}, {13, false, false, true, false}, {10, false, false, true, false},
      {7, false, false, true, false},   {'y', false, true, true, false}, {27, false, false, true, false},
      {27, false, false, false, false}, {22, false, false, false, true}, {22, false, false, false, false},
      {0, false, false, false, false},
  };
  ASSERT_TRUE(capture.open(dir.file("cap.txt"), "cap.txt", false));
  for (const Fed& f : fed) ASSERT_TRUE(capture.captureCharacter(f.c, f.ansiConsumed, f.inColourCode, f.ansiOn, f.avatarOn));
  ASSERT_TRUE(capture.captureText("[fyell"));  // a code abandoned for its length
  ASSERT_TRUE(capture.close());
  EXPECT_EQ(dir.read("cap.txt"), std::string("Hi\r\n\a\x1b\x16[fyell"));
}

TEST_F(CaptureTest, ToggleAsksAndLogsAndAnswersCaptureOn) {
  struct Case {
    const char* existing;
    std::vector<std::string> answers;
    bool on;
    const char* after;  // the file once "more" was captured (and capture closed)
    size_t questions;
  };
  const Case cases[] = {
      {nullptr, {"cap.txt"}, true, "more", 1},
      {"old", {"CAP.TXT", "A"}, true, "oldmore", 2},
      {"old", {"cap.txt", ""}, true, "more", 2},       // Enter overwrites
      {"old", {"cap.txt", "o"}, true, "more", 2},
      {"old", {"cap.txt", "Y", "a"}, true, "oldmore", 3},  // another answer is asked again
      {"old", {"cap.txt", "x"}, false, "old", 2},
  };
  for (const Case& c : cases) {
    if (c.existing) dir.write("cap.txt", c.existing);
    prompts = {};
    prompts.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(toggleCapture(prompts, files, capture, ""), c.on);
    EXPECT_EQ(prompts.questions.size(), c.questions);
    EXPECT_EQ(prompts.questions[0], "CAPTURE filename?:");
    if (c.questions > 1) {
      EXPECT_EQ(prompts.questions[1], "File exists: [A]ppend, [O]verwrite, or E[X]it?");
    }
    ASSERT_EQ(prompts.logged.size(), 1u);
    EXPECT_EQ(prompts.logged[0], "Capture to " + c.answers[0]);  // also after "X"
    ASSERT_TRUE(capture.captureText("more"));
    if (c.on) {
      EXPECT_FALSE(toggleCapture(prompts, files, capture, "ignored"));
      EXPECT_EQ(prompts.messages.back(), "CAPTURE closed.");
      EXPECT_EQ(prompts.logged.back(), "Capture closed");
    }
    EXPECT_EQ(dir.read("cap.txt"), c.after) << c.answers.back();
  }
}

TEST_F(CaptureTest, NamesFromTheCallerThePickerOrNothing) {
  // The ASCII download names its file: nothing is asked.
  EXPECT_TRUE(toggleCapture(prompts, files, capture, "dl.txt"));
  EXPECT_TRUE(prompts.questions.empty());
  ASSERT_TRUE(capture.close());
  EXPECT_TRUE(dir.exists("dl.txt"));
  // No name typed: the picker with an empty mask; nothing chosen there: capture stays off.
  prompts.pickAnswers = {"picked.txt"};
  EXPECT_TRUE(toggleCapture(prompts, files, capture, ""));
  EXPECT_EQ(prompts.masks, std::vector<std::string>{""});
  ASSERT_TRUE(capture.close());
  EXPECT_FALSE(toggleCapture(prompts, files, capture, ""));
  EXPECT_EQ(prompts.logged, (std::vector<std::string>{"Capture to dl.txt", "Capture to picked.txt"}));
  // A file that cannot be made: a message, capture off.
  EXPECT_FALSE(toggleCapture(prompts, files, capture, "no/such/dir/cap.txt"));
  EXPECT_FALSE(capture.isOpen());
  EXPECT_NE(prompts.messages.back().find("No such file or directory"), std::string::npos);
}

TEST_F(CaptureTest, AFullDiskClosesCaptureWithAMessage) {
  ASSERT_TRUE(capture.open("/dev/full", "FULL.TXT", true));
  bool ok = true;
  size_t fed = 0;
  while (ok && fed < 3 * Capture::kBufferBytes) ok = capture.captureCharacter('x', false, false, true, false), ++fed;
  EXPECT_FALSE(ok);
  EXPECT_EQ(fed, Capture::kBufferBytes);  // the first buffer that reached the disk failed
  EXPECT_FALSE(capture.isOpen());
  EXPECT_EQ(capture.failureMessage(), "Cannot write FULL.TXT: No space left on device. CAPTURE closed.");
  // Later characters go nowhere and do not fail again; the caller has turned capture off.
  EXPECT_TRUE(capture.captureCharacter('x', false, false, true, false));
  reportCaptureFailure(prompts, capture);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{capture.failureMessage()});
  EXPECT_EQ(prompts.logged, std::vector<std::string>{"Capture closed"});

  // The same when the last, partial buffer fails as capture is closed.
  ASSERT_TRUE(capture.open("/dev/full", "FULL.TXT", true));
  ASSERT_TRUE(capture.captureText("tail"));
  prompts = {};
  EXPECT_FALSE(toggleCapture(prompts, files, capture, ""));
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"Cannot write FULL.TXT: No space left on device. CAPTURE closed."});
}

TEST_F(CaptureTest, AFileSizeLimitKeepsWhatFitAndGoesOn) {
  // A file-size limit stands in for a small file system. The signal it raises ends a program by
  // default, so it is ignored here to see the write fail as a full disk makes it fail.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 10000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  ASSERT_TRUE(capture.open(dir.file("big.txt"), "big.txt", false));
  size_t fed = 0;
  bool ok = true;
  while (ok && fed < 20000) ok = capture.captureCharacter('y', false, false, true, false), ++fed;
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(ok);
  EXPECT_NE(capture.failureMessage().find("big.txt: File too large"), std::string::npos);
  EXPECT_EQ(dir.read("big.txt").size(), 10000u);  // everything up to the limit reached the file
}

TEST_F(CaptureTest, EveryEndOfTheProgramFlushesThroughTheShutdownHandler) {
  // A run-time error (as a signal does) ends the program through halt and the shutdown handler,
  // which closes capture: the characters still in the buffer reach the file.
  SimMachine machine(dir.path());
  ASSERT_TRUE(capture.open(dir.file("end.txt"), "end.txt", false));
  machine.setShutdownHandler([this] { (void)capture.close(); });
  const int code = runGuarded(machine, [&]() -> int {
    EXPECT_TRUE(capture.captureText("last words"));
    EXPECT_EQ(dir.read("end.txt"), "");  // still buffered
    machine.runtimeError(101, "some other file");
  });
  EXPECT_EQ(code, 101);
  EXPECT_EQ(dir.read("end.txt"), "last words");
}

}  // namespace
}  // namespace korv
