#include <gtest/gtest.h>

#include "core/tests/terminal_fixture.h"

namespace korv::testing {
namespace {

class StartupTest : public TerminalTest {
 protected:
  void withLog() {
    writeSettings([](Settings& s) { s.logFileName = "KORV.LOG"; });
  }
  std::string logText() { return dir.read("KORV.LOG"); }
};

TEST_F(StartupTest, ModemIsInitialisedOnlyWithoutCarrier) {
  start();
  // start() clears what was sent; look at a fresh start with the line recorded.
  line->sent.clear();
  terminal.reset();
  terminal = std::make_unique<Terminal>(machine);
  terminal->startUp();
  EXPECT_EQ(line->sent, "ATZ\r");

  line->lines.dcd = true;
  line->sent.clear();
  terminal.reset();
  terminal = std::make_unique<Terminal>(machine);
  terminal->startUp();
  EXPECT_EQ(line->sent, "");
}

TEST_F(StartupTest, StartAndExitAreLogged) {
  withLog();
  machine.typeKey(extended(scan::kF5));
  EXPECT_EQ(runProgram(), 5);
  std::string log = logText();
  EXPECT_NE(log.find("  Korvalin Plus started.\r\n"), std::string::npos);
  EXPECT_NE(log.find("  Korvalin Plus exited.\r\n"), std::string::npos);
  machine.typeKey(alt('X'));
  EXPECT_EQ(runProgram(), 0);
  // Starting again appends to the same log.
  log = logText();
  size_t first = log.find("started."), second = log.find("started.", first + 1);
  EXPECT_NE(second, std::string::npos);
}

// A port that cannot be opened says so on the first row of the terminal window, where it stays
// while the program runs on without a driver; the status line shows the port as configured.
TEST_F(StartupTest, APortThatCannotBeOpenedIsReportedWhereTheUserSeesIt) {
  struct Case {
    uint16_t port;
    const char* message;
    const char* status;
  };
  const Case cases[] = {
      {12, "Invalid port number: 12", "COM 12  2400 N81  "},
      {2, "No hardware for port 2", "COM 2  2400 N81  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    writeSettings([&c](Settings& s) { s.comPort = c.port; });
    machine.typeAt(machine.nowMicros() + 2 * kSecond, alt('X'));
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(row(2), c.message);
    EXPECT_EQ(row(3), "");
    EXPECT_EQ(screen().rowText(1).substr(16, std::string_view(c.status).size()), c.status);
  }
}

TEST_F(StartupTest, TheTerminalWindowIsUnderTheStatusRow) {
  start();
  EXPECT_EQ(screen().window().top, 2);
  EXPECT_EQ(screen().window().bottom, kScreenRows);
  EXPECT_TRUE(terminal->serial.installed());
  EXPECT_EQ(line->format.bitRate(), 2400u);
  EXPECT_TRUE(line->dtr);
}

TEST_F(StartupTest, MainLoopShowsReceivedTextAndSendsKeys) {
  writeSettings([](Settings& s) { s.ansiOn = s.fcolorOn = true; });
  line->queue("\x1b[1;33mWelcome\x1b[0m [fc]board\r\n");
  machine.typeTextAt(200 * kMillis, "hi");
  machine.typeAt(2 * kSecond, alt('X'));
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(row(2), "Welcome board");
  EXPECT_EQ(screen().attrAt(1, 2), 0x0E);
  EXPECT_EQ(screen().attrAt(9, 2), 0x0B);
  EXPECT_EQ(line->sent, "ATZ\rhi");
  // The status line was drawn by the main loop.
  EXPECT_NE(row(1).find("COM 1  2400 N81"), std::string::npos);
}

TEST_F(StartupTest, ShutdownPutsTheVectorsBackAndClosesTheCapture) {
  start();
  EXPECT_TRUE(static_cast<bool>(machine.bus().getVector(kTickVector)));
  ASSERT_TRUE(terminal->capture.open(dir.file("CAPTURE.TXT"), "CAPTURE.TXT", false));
  terminal->setCaptureOn(true);
  feed("captured text");
  // The tune plays in front of the tick handler: it goes first.
  terminal->hotkeys.extendedKey(scan::kAltF1 + 7);
  ASSERT_TRUE(terminal->features.tune.playing());
  machine.runShutdownHandler();
  EXPECT_FALSE(terminal->features.tune.playing());
  EXPECT_EQ(dir.read("CAPTURE.TXT"), "captured text");
  EXPECT_FALSE(static_cast<bool>(machine.bus().getVector(kTickVector)));
  EXPECT_FALSE(terminal->serial.installed());
  EXPECT_TRUE(line->dtr);  // a call survives the end of the program
}

TEST_F(StartupTest, ColourCodesAreNotCaptured) {
  writeSettings([](Settings& s) { s.fcolorOn = s.ansiOn = true; });
  start();
  ASSERT_TRUE(terminal->capture.open(dir.file("CAP.TXT"), "CAP.TXT", false));
  terminal->setCaptureOn(true);
  feed("[fr]red \x1b[1mbold [Hello");
  ASSERT_TRUE(terminal->capture.close());
  // The code abandoned by its length reaches the file, as the text it was.
  EXPECT_EQ(dir.read("CAP.TXT"), "red bold [Hello");
}

}  // namespace
}  // namespace korv::testing
