// The receive pipeline's Avatar and capture steps through the whole terminal: bytes arrive on the
// line and the main loop hands them over, keys are typed, the program ends as it does for real.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "core/tests/terminal_fixture.h"

namespace korv::testing {
namespace {

class PipelineStepsTest : public TerminalTest {
 protected:
  void startWith(const std::function<void(Settings&)>& adjust) {
    writeSettings(adjust);
    start();
  }
  // The bytes arrive on the line and the main loop runs until it has shown them.
  void arrive(std::string_view bytes) {
    line->queue(bytes);
    for (int pass = 0; pass < 1000; ++pass) {
      machine.poll();
      if (!terminal->mainLoopPass() && line->queued() == 0) break;
    }
  }
  uint8_t attrAt(int column, int row = 1) { return screen().attrAt(column, row + 1); }
  // Alt-F10 with `answers` typed at its questions.
  void pressAltF10(std::string_view answers) {
    machine.typeKey(extended(scan::kAltF1 + 9));
    machine.typeKeys(answers);
    terminal->hotkeys.keyboardStep();
  }
  void captureUntil(const std::function<void()>& end, int exitCode);
};

struct AvatarCase {
  const char* name;
  std::string bytes;
  const char* shown;  // terminal row 1
  int column, row;    // the cursor afterwards, window-relative
  uint8_t attribute;  // of column 1
};

TEST_F(PipelineStepsTest, AvatarCommandsArriveAsReceivedBytes) {
  const AvatarCase cases[] = {
      {"attribute", "\x16\x01\x1fx", "x", 2, 1, 0x1F},
      {"cursor to row 5, column 10", "ab\x16\x08\x05\x0a", "ab", 10, 5, 0x07},
      {"pattern repeat", "\x16\x19\x03" "abc\x04", "abcabcabcabc", 13, 1, 0x07},
      {"character repeat", "\x19=\x28", "========================================", 41, 1, 0x07},
      {"unknown command", "\x16" "c", "\x16" "c", 3, 1, 0x07},
      {"insert mode", "abc\x16\x08\x01\x02\x16\x09XY", "aXYbc", 4, 1, 0x07},
      {"inside a colour code", "[\x16\x01\x1e" "y", "[y", 3, 1, 0x07},
  };
  for (const AvatarCase& c : cases) {
    startWith([](Settings& s) { s.avatarOn = s.fcolorOn = true; });
    arrive(c.bytes);
    EXPECT_EQ(row(2), c.shown) << c.name;
    EXPECT_EQ(screen().whereX(), c.column) << c.name;
    EXPECT_EQ(screen().whereY(), c.row) << c.name;
    EXPECT_EQ(attrAt(1), c.attribute) << c.name;
    EXPECT_FALSE(terminal->pipeline.avatar().waiting()) << c.name;
  }
}

// The parameters may arrive in separate blocks; one that never comes is given up after its wait,
// and a lost call gives it up at once: the text after it is text.
TEST_F(PipelineStepsTest, AnAvatarParameterThatNeverComesIsGivenUp) {
  startWith([](Settings& s) { s.avatarOn = true; });
  arrive("\x16\x01");
  machine.advance(kSecond);
  arrive("\x1e" "a");
  EXPECT_EQ(row(2), "a");
  EXPECT_EQ(attrAt(1), 0x1E);

  arrive("\x16\x01");
  EXPECT_TRUE(terminal->pipeline.avatar().waiting());
  machine.advance(4 * kSecond);
  arrive("ok");
  EXPECT_EQ(row(2), "aok");
  EXPECT_EQ(attrAt(2), 0x1E);  // the attribute stayed

  line->lines.dcd = true;
  machine.advance(kSecond);
  (void)terminal->mainLoopPass();
  arrive("\x16\x08");
  line->lines.dcd = false;
  machine.advance(kTickMicros);
  (void)terminal->mainLoopPass();
  arrive("\r\nNO CARRIER");
  EXPECT_EQ(row(3), "NO CARRIER");
  EXPECT_FALSE(terminal->pipeline.avatar().waiting());
}

// With Avatar on, text takes the short paths: only the bytes that Avatar gives a meaning leave
// them, and a command waiting for its parameters takes every byte.
TEST_F(PipelineStepsTest, AvatarLeavesTheShortPathsToPlainText) {
  startWith([](Settings& s) {
    s.avatarOn = s.ansiOn = true;
    s.autoUpload = false;  // on in a new configuration: the Zmodem detector's bit
  });
  EXPECT_EQ(terminal->pipeline.activeSteps() & ~(Pipeline::kControl | Pipeline::kSpecial), Pipeline::kAvatar);
  arrive("\x16\x01");
  EXPECT_NE(terminal->pipeline.activeSteps() & Pipeline::kAvatarParameter, 0);
  arrive("\x1f");
  EXPECT_EQ(terminal->pipeline.activeSteps() & Pipeline::kAvatarParameter, 0);
  arrive("\x16\x09");
  EXPECT_NE(terminal->pipeline.activeSteps() & Pipeline::kAvatarInsert, 0);
  // Switched off, insert mode stays but no longer acts.
  terminal->setAvatarOn(false);
  EXPECT_EQ(terminal->pipeline.activeSteps() & (Pipeline::kAvatar | Pipeline::kAvatarInsert), 0);
}

// Capture from Alt-F10, text from the line, then the end of the program: every byte captured is
// in the file, though the last ones never filled the buffer.
void PipelineStepsTest::captureUntil(const std::function<void()>& end, int exitCode) {
  writeSettings([](Settings& s) { s.ansiOn = true; });
  machine.typeAt(100 * kMillis, extended(scan::kAltF1 + 9));
  machine.typeTextAt(200 * kMillis, "CAP.TXT\r");
  line->at(3 * kSecond, [this] { line->queue("\x1b[1mWelcome\x1b[0m\r\nlast words"); });
  machine.at(5 * kSecond, end);
  EXPECT_EQ(runProgram(), exitCode);
  EXPECT_EQ(dir.read("CAP.TXT"), "Welcome\r\nlast words");
}

TEST_F(PipelineStepsTest, CaptureKeepsEveryByteAfterAltX) {
  captureUntil([this] { machine.typeKey(alt('X')); }, 0);
}

TEST_F(PipelineStepsTest, CaptureKeepsEveryByteAfterARunTimeError) {
  captureUntil([this] { machine.runtimeError(204, "invalid pointer operation"); }, 204);
}

// A capture file that cannot take more (here the full device) turns capture off with the reason on
// the status line; the session goes on.
TEST_F(PipelineStepsTest, ACaptureWriteErrorTurnsCaptureOffAndTheSessionGoesOn) {
  startWith({});
  ASSERT_EQ(::symlink("/dev/full", dir.file("FULL.TXT").c_str()), 0);
  pressAltF10("FULL.TXT\rA\r");
  ASSERT_TRUE(terminal->state.captureOn);
  std::string message;
  machine.at(machine.nowMicros() + 500 * kMillis, [&] { message = row(1); });
  feed(std::string(Capture::kBufferBytes, '.') + "\r\nstill here");
  EXPECT_EQ(message, "Cannot write FULL.TXT: No space left on device. CAPTURE closed.");
  EXPECT_FALSE(terminal->state.captureOn);
  EXPECT_EQ(terminal->pipeline.activeSteps() & Pipeline::kCapture, 0);
  EXPECT_EQ(row(screen().cursorRow()), "still here");
  feed(" and on");
  EXPECT_EQ(row(screen().cursorRow()), "still here and on");
}

TEST_F(PipelineStepsTest, AltF10StartsAndStopsCapture) {
  startWith({});
  pressAltF10("CAP.TXT\r");
  ASSERT_TRUE(terminal->state.captureOn);
  feed("kept\r\n");
  pressAltF10("");
  EXPECT_FALSE(terminal->state.captureOn);
  feed("not kept");
  EXPECT_EQ(dir.read("CAP.TXT"), "kept\r\n");
}

}  // namespace
}  // namespace korv::testing
