// The end of a call and the end of the program meeting: leaving while online, keys typed for a
// call that has ended, and standard input that ends while a call is up.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/tests/terminal_fixture.h"

namespace korv::testing {
namespace {

class CallEndTest : public TerminalTest {
 protected:
  void withLog() {
    writeSettings([](Settings& s) { s.logFileName = "KORV.LOG"; });
    dir.write("KORV.LOG", "");
  }
  // The messages of the log, without their date and time stamps.
  std::vector<std::string> logMessages() {
    std::vector<std::string> messages;
    std::string text = dir.read("KORV.LOG");
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      messages.push_back(text.substr(at + 14, end - at - 14));
      at = end + 2;
    }
    return messages;
  }
};

struct Leaving {
  const char* how;
  std::function<void(SimMachine&)> leave;
  int exitCode;
};

// Test names and listings show the way out, not the bytes of the object.
void PrintTo(const Leaving& leaving, std::ostream* out) { *out << leaving.how; }

class LeavingDuringACallTest : public CallEndTest, public ::testing::WithParamInterface<Leaving> {};

// However the program is left during a call, the call ends (DTR drops) and the log closes with its
// online time and then the exit, so the connect-time statistics see the call's end.
TEST_P(LeavingDuringACallTest, EndsTheCallAndLogsItsEnd) {
  withLog();
  line->lines.dcd = true;
  std::string dtrChanges;
  bool dtr = line->dtr;
  line->onControl = [&](bool now, bool) {
    if (now != dtr) dtrChanges.push_back("01"[now]);
    dtr = now;
  };
  machine.at(5 * kSecond, [this] { GetParam().leave(machine); });
  EXPECT_EQ(runProgram(), GetParam().exitCode);
  const std::vector<std::string> expected = {"Korvalin Plus started.", "Carrier detected.",
                                             "Carrier dropped after  0: 0: 5", "Korvalin Plus exited."};
  EXPECT_EQ(logMessages(), expected);
  // Raised at the start, dropped to end the call, raised again as the port is closed.
  EXPECT_EQ(dtrChanges, "101");
}

INSTANTIATE_TEST_SUITE_P(
    Exits, LeavingDuringACallTest,
    ::testing::Values(Leaving{"AltX", [](SimMachine& m) { m.typeKey(Key{0, scan::altLetter('X')}); }, 0},
                      Leaving{"F5", [](SimMachine& m) { m.typeKey(Key{0, scan::kF5}); }, 5},
                      // SIGHUP on the host machine ends the program by a halt from inside its wait.
                      Leaving{"SIGHUP", [](SimMachine& m) { m.halt(128 + 1); }, 129}),
    [](const ::testing::TestParamInfo<Leaving>& info) { return std::string(info.param.how); });

// Without a call nothing is ended, and a call that was never noticed (status line hidden) is not
// logged as ending either.
TEST_F(CallEndTest, LeavingWithoutANoticedCallLogsOnlyTheExit) {
  withLog();
  start();
  terminal->state.statusBarOn = false;
  line->lines.dcd = true;
  machine.advance(3 * kSecond);
  terminal->status.statusRefresh();
  terminal->exitProgram(0);
  machine.runShutdownHandler();
  const std::vector<std::string> expected = {"Korvalin Plus started.", "Korvalin Plus exited."};
  EXPECT_EQ(logMessages(), expected);
}

// A paste to a board that does not read waits in the keyboard buffer; when the call ends, what is
// still waiting goes with it instead of pouring into the modem's command mode. A hot key typed
// after the paste still acts.
TEST_F(CallEndTest, KeysWaitingForACallThatEndsAreDropped) {
  line->lines.dcd = true;
  start();
  line->lines.cts = false;
  machine.poll();
  machine.typeKeys(std::string(1000, 'k'));
  machine.typeKey(extended(scan::kAltF1 + 4));  // Alt-F5: quiet mode
  machine.at(machine.nowMicros() + 3 * kSecond, [this] {
    line->lines.dcd = false;
    line->lines.cts = true;
  });
  machine.typeAt(machine.nowMicros() + 6 * kSecond, alt('X'));
  terminal->mainLoop();
  EXPECT_EQ(line->sent, "");
  EXPECT_TRUE(terminal->state.quietMode);
  EXPECT_EQ(machine.keyboard().waiting(), 0u);

  // Keys typed after the call ended go to the modem as ever.
  machine.typeKeys("AT\r");
  machine.typeAt(machine.nowMicros() + kSecond, alt('X'));
  terminal->state.exitRequested = false;
  terminal->mainLoop();
  EXPECT_EQ(line->sent, "AT\r");
}

// Standard input that ends (keys from a file): without a call the program ends at once; during a
// call what arrives is still shown until the board hangs up (and the last bytes have come) or
// has sent nothing for kInputEndedQuietMicros. Either way it leaves through exitProgram.
TEST_F(CallEndTest, EndOfInputWithoutACallEndsAtOnce) {
  withLog();
  EXPECT_EQ(runProgram(), 0);
  EXPECT_LT(machine.nowMicros(), kSecond);
  const std::vector<std::string> expected = {"Korvalin Plus started.", "Korvalin Plus exited."};
  EXPECT_EQ(logMessages(), expected);
}

TEST_F(CallEndTest, EndOfInputDuringACallEndsWhenTheBoardGoesQuiet) {
  withLog();
  // The board shows a screen, then waits for keys that never come.
  line->lines.dcd = true;
  line->at(kSecond, [this] { line->queue("Welcome\r\n"); });
  line->at(2 * kSecond, [this] { line->queue("Name: "); });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_GE(machine.nowMicros(), 2 * kSecond + kInputEndedQuietMicros);
  EXPECT_LT(machine.nowMicros(), 3 * kSecond + kInputEndedQuietMicros);
  EXPECT_EQ(row(2), "Welcome");
  EXPECT_EQ(row(3), "Name:");
  const std::vector<std::string> expected = {"Korvalin Plus started.", "Carrier detected.",
                                             "Carrier dropped after  0: 0:32", "Korvalin Plus exited."};
  EXPECT_EQ(logMessages(), expected);
}

TEST_F(CallEndTest, EndOfInputDuringACallEndsWhenTheBoardHangsUp) {
  withLog();
  // The board says goodbye and hangs up; the modem's NO CARRIER still comes on screen.
  line->lines.dcd = true;
  line->at(kSecond, [this] { line->queue("Goodbye\r\n"); });
  line->at(2 * kSecond, [this] { line->lines.dcd = false; });
  line->at(2 * kSecond + 100 * kMillis, [this] { line->queue("NO CARRIER\r\n"); });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_GE(machine.nowMicros(), 2 * kSecond + 100 * kMillis + kInputEndedSettleMicros);
  EXPECT_LT(machine.nowMicros(), 3 * kSecond + kInputEndedSettleMicros);
  EXPECT_EQ(row(2), "Goodbye");
  EXPECT_EQ(row(3), "NO CARRIER");
  const std::vector<std::string> expected = {"Korvalin Plus started.", "Carrier detected.",
                                             "Carrier dropped after  0: 0: 2", "Korvalin Plus exited."};
  EXPECT_EQ(logMessages(), expected);
}

}  // namespace
}  // namespace korv::testing
