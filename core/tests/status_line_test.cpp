/*
 * Checks what the terminal draws outside the received text: the status row with its clock, online
 * time and chat text, the menu clock and the screen blanker. Tests that need settings write them
 * before start(), then change state, carrier or simulated time and read back the screen, the log
 * or the sent bytes. Row text is indexed from 0 while attribute and cursor columns count from 1,
 * so substr(60) begins at column 61.
 */
#include <gtest/gtest.h>

#include "core/tests/terminal_fixture.h"
#include "session/status_text.h"

namespace korv::testing {
namespace {

class StatusLineTest : public TerminalTest {
 protected:
  // Draws immediately, without going through the main loop as nextSecond() does; the chat test
  // depends on the two giving different rows.
  void refresh() { terminal->status.statusRefresh(); }
  std::string logText() { return dir.read("KORV.LOG"); }
};

TEST_F(StatusLineTest, Layout) {
  writeSettings([](Settings& s) { s.scriptsOn = true; s.autoUpload = false; });
  start();
  terminal->state.rainbowOn = true;
  terminal->state.quietMode = true;
  machine.setWallClock({1994, 6, 15, 3}, {13, 0, 0, 0});
  machine.advance(kTickMicros);
  refresh();
  // The flags fill columns 1 to 16, the port text 17 to 33, the key help 34 to 60, then nine
  // blanks stand where the online time would be and the clock starts at 70. The literal is split
  // before C because C is a hex digit and would otherwise be read as part of the \xF0 escape.
  const std::string expected = std::string("S\xF0\xB0\xF0\xB0\xF0\xB0\xF0Q\xF0" "C\xF0\xB0\xF0\xB0 ") +
                               "COM 1  2400 N81  " + " F10 = Menu   HOME = Help  " + std::string(9, ' ') +
                               "1:00:00 PM";
  EXPECT_EQ(row(1), expected);
  EXPECT_EQ(screen().attrAt(1, 1), 0x1E);    // yellow on the status background (blue)
  EXPECT_EQ(screen().attrAt(11, 1), 0x1B);   // the rainbow C in light cyan
  EXPECT_EQ(screen().attrAt(17, 1), 0x1E);
  EXPECT_EQ(screen().attrAt(34, 1), 0x17);   // light grey
  EXPECT_EQ(screen().attrAt(70, 1), 0x1B);   // clock colour 11
  // The terminal window and its cursor are left as they were.
  EXPECT_EQ(screen().window().top, 2);
  EXPECT_EQ(screen().whereX(), 1);
  EXPECT_EQ(screen().whereY(), 1);
}

TEST_F(StatusLineTest, OnlineTimeAndCarrierLog) {
  writeSettings([](Settings& s) { s.logFileName = "KORV.LOG"; });
  start();
  line->lines.dcd = true;
  nextSecond();
  EXPECT_NE(logText().find("Carrier detected."), std::string::npos);
  EXPECT_EQ(row(1).substr(60, 7), "0:00:00");
  int second = machine.timer().timeOfDay().second;
  while (machine.timer().timeOfDay().second == second) machine.advance(10 * kMillis);
  // Assigned after the loop, so ticks counted while waiting for the new second cannot change it.
  // 3725 s is 1 h 2 min 5 s; the screen pads with zeros, the log below with spaces.
  terminal->state.onlineTicks = 67795;  // 3725 s at 18.2 ticks a second
  refresh();
  EXPECT_EQ(row(1).substr(60, 9), "1:02:05  ");
  EXPECT_EQ(screen().attrAt(61, 1), 0x1B);
  terminal->state.onlineTicks = 67795;
  line->lines.dcd = false;
  refresh();
  std::string log = logText();
  EXPECT_NE(log.find("Carrier dropped after  1: 2: 5\r\n"), std::string::npos) << log;
  EXPECT_FALSE(terminal->state.carrierSeen);
  // Without carrier the online time is no longer drawn.
  nextSecond();
  EXPECT_EQ(row(1).substr(60, 9), std::string(9, ' '));
}

// Noticing carrier is tied to drawing the status line: with the line hidden, a call that comes and
// goes leaves neither a detected nor a dropped entry.
TEST_F(StatusLineTest, HiddenStatusLineDoesNotNoticeCalls) {
  writeSettings([](Settings& s) { s.logFileName = "KORV.LOG"; });
  start();
  terminal->state.statusBarOn = false;
  line->lines.dcd = true;
  nextSecond();
  nextSecond();
  line->lines.dcd = false;
  nextSecond();
  EXPECT_EQ(logText().find("Carrier"), std::string::npos);
}

TEST_F(StatusLineTest, ChatModeShowsTheChatLine) {
  start();
  line->lines.dcd = true;
  press(alt('O'));
  press("hello");
  nextSecond();
  EXPECT_EQ(row(1).substr(16, 12), "COM 1  2400 ");
  EXPECT_EQ(row(1).substr(28, 5), "N81  ");  // the once-a-second drawing writes over columns 29-33
  EXPECT_EQ(row(1).find("F10"), std::string::npos);
  EXPECT_EQ(row(1).substr(69), clockText(machine.timer().timeOfDay()));
  // A direct refresh puts the typed text back at column 29, over the line format.
  refresh();
  EXPECT_EQ(row(1).substr(28, 5), "hello");
  EXPECT_EQ(screen().attrAt(29, 1), 0x1F);
  // Carrier is not noticed in chat mode.
  EXPECT_FALSE(terminal->state.carrierSeen);
}

TEST_F(StatusLineTest, BottomLineReservationAndHidingTheStatusLine) {
  start();
  feed("ab");
  press(alt('M'));
  refresh();
  EXPECT_EQ(screen().window().bottom, 24);
  EXPECT_EQ(screen().whereX(), 3);

  start();
  nextSecond();
  feed("\r\n\nabc");
  press(extended(scan::kAltF1 + 5));
  EXPECT_FALSE(terminal->state.statusBarOn);
  EXPECT_EQ(screen().window().top, 1);
  EXPECT_EQ(row(1), "");
  // Hiding the line leaves the cursor on the bottom row but keeps its column: three characters put
  // it at column 4.
  EXPECT_EQ(screen().cursorRow(), 25);
  EXPECT_EQ(screen().cursorColumn(), 4);
  // Switching it on again is left to the next refresh.
  press(extended(scan::kAltF1 + 5));
  EXPECT_EQ(row(1), "");
  nextSecond();
  EXPECT_EQ(screen().window().top, 2);
  EXPECT_NE(row(1).find("COM 1"), std::string::npos);
}

TEST_F(StatusLineTest, MenuClock) {
  start();
  screen().gotoXY(5, 5);
  machine.setWallClock({1994, 6, 15, 3}, {0, 5, 9, 0});
  machine.advance(kTickMicros);
  terminal->helpers.menuClock();
  EXPECT_EQ(row(3).substr(67), "12:05:09 AM");
  EXPECT_EQ(screen().whereX(), 5);
  EXPECT_EQ(screen().textAttr() & 0x0F, 15);
}

TEST_F(StatusLineTest, BlankerAfterItsTimeout) {
  writeSettings([](Settings& s) { s.blankerSeconds = 60; });
  start();
  feed("keep me");
  Blanker& blanker = terminal->blanker;
  terminal->helpers.resetTicks();
  while (terminal->state.tickCount < 1092) machine.advance(kMillis);
  // 60 s at 18.2 ticks a second is 1092 ticks, and the limit must be exceeded, not just reached.
  // Steps of 1 ms are shorter than a tick, so the loops cannot jump past the boundary.
  EXPECT_FALSE(blanker.due());
  while (terminal->state.tickCount < 1093) machine.advance(kMillis);
  EXPECT_TRUE(blanker.due());

  machine.typeAt(machine.nowMicros() + 30 * kSecond, Key{'k', 0});
  bool sawBlank = false;
  // blankerCheck() returns only after the key at 30 s, so the blanked screen has to be sampled
  // from an event at 20 s, while the call is still running.
  machine.at(machine.nowMicros() + 20 * kSecond, [&] {
    std::string all;
    for (int r = 1; r <= kScreenRows; ++r) all += screen().rowText(r);
    sawBlank = all.find("keep me") == std::string::npos &&
               all.find("Screen Blanked by Korvalin Plus after 60 second timeout.") != std::string::npos;
  });
  blanker.blankerCheck();
  EXPECT_TRUE(sawBlank);
  EXPECT_EQ(row(2), "keep me");
  // The waking key is swallowed: it neither stays in the keyboard buffer nor goes out on the line.
  EXPECT_EQ(machine.keyboard().waiting(), 0u);
  EXPECT_TRUE(line->sent.empty());
  EXPECT_EQ(terminal->state.tickCount, 0);
}

// Scaled like the 60 above, -5 s would be -91 ticks, a limit every count exceeds, so a negative
// time has to mean off rather than due at once.
TEST_F(StatusLineTest, NegativeBlankerTimeIsOff) {
  writeSettings([](Settings& s) { s.blankerSeconds = -5; });
  start();
  machine.advance(kSecond);
  EXPECT_FALSE(terminal->blanker.due());
}

}  // namespace
}  // namespace korv::testing
