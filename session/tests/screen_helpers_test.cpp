// The screen services, the tick handler and the status texts, on the stand-in session.
#include <gtest/gtest.h>

#include "session/status_text.h"
#include "session/tests/session_fixture.h"

namespace korv::testing {
namespace {

class ScreenHelpersTest : public SessionTest {
 protected:
  ScreenHelpers& helpers() { return session.helpers; }
};

TEST_F(ScreenHelpersTest, TickHandlerCountsAndStopsAtItsLimit) {
  session.helpers.resetTicks();
  // The extra half tick keeps the check away from a tick's edge, where the count could be 10 or
  // 11.
  machine.advance(10 * kTickMicros + kTickMicros / 2);
  EXPECT_EQ(session.state.tickCount, 10);
  // Setting the counter to its limit saves half an hour of virtual time. Three more ticks must
  // then leave it alone while onlineTicks still moves on.
  session.state.tickCount = kTickCountLimit;
  uint32_t online = session.state.onlineTicks;
  machine.advance(3 * kTickMicros);
  EXPECT_EQ(session.state.tickCount, kTickCountLimit);
  EXPECT_EQ(session.state.onlineTicks, online + 3);
}


TEST_F(ScreenHelpersTest, PromptWithTheStatusLineHiddenRestoresRowOneExactly) {
  session.state.statusBarOn = false;
  VideoMemory& video = screen().video();
  // Neighbouring bytes all differ, so a restore shifted by even one byte would show. Byte 161, the
  // attribute of row 2's first cell, is filled but not checked, because the prompt saves only
  // bytes 0 to 160.
  for (int i = 0; i < 162; ++i) video[i] = static_cast<uint8_t>(i + 1);
  std::string scratch = "unchanged";
  helpers().statusPrompt("A message", scratch, false);
  for (int i = 0; i < 161; ++i) EXPECT_EQ(video[i], i + 1) << i;
  EXPECT_EQ(scratch, "unchanged");
}

TEST_F(ScreenHelpersTest, PromptWithTheStatusLineShownLeavesTheMessage) {
  screen().gotoXY(4, 6);
  helpers().statusMessage("Hello");
  EXPECT_EQ(row(1), "Hello");
  EXPECT_EQ(screen().whereX(), 4);
  // Row 6 counts from the window's top at screen row 2, so this also checks that the window is put
  // back before the cursor.
  EXPECT_EQ(screen().whereY(), 6);
  EXPECT_EQ(screen().window().top, 2);
}

TEST_F(ScreenHelpersTest, PromptWaitsAboutOnePointSevenSecondsOrUntilAKey) {
  uint64_t before = machine.nowMicros();
  helpers().statusMessage("wait");
  uint64_t waited = machine.nowMicros() - before;
  // The wait ends on the 31st tick, and the first may come early because the wait can start in the
  // middle of one: 30 to 31 periods, with one to spare above.
  EXPECT_GE(waited, 30 * kTickMicros);
  EXPECT_LE(waited, 32 * kTickMicros);
  machine.typeKeys("k");
  before = machine.nowMicros();
  helpers().statusMessage("wait");
  // The waiting key is found on the first pass, before the machine idles, so virtual time does not
  // move at all.
  EXPECT_EQ(machine.nowMicros(), before);
  EXPECT_EQ(machine.keyboard().waiting(), 1u);  // the key stays for the next reader
}

TEST_F(ScreenHelpersTest, GrabText) {
  feed("Hello world");
  EXPECT_EQ(helpers().grabText(10, 5, 1), "");
  // Rows count from 0 here, so 1 is the first row under the status line.
  EXPECT_EQ(helpers().grabText(0, 4, 1), "Hello");
  EXPECT_EQ(helpers().grabText(0, 79, 0).size(), 80u);
  // Column 80 reaches the first cell of the next row.
  EXPECT_EQ(helpers().grabText(79, 80, 0), std::string(1, static_cast<char>(screen().charAt(80, 1))) + "H");
  // Row 24 starts at cell 1920 and the screen has 2000 cells, which leaves 80 of the 201 asked
  // for.
  EXPECT_EQ(helpers().grabText(0, 200, 24).size(), 80u);  // never past the screen
}

TEST_F(ScreenHelpersTest, TwoSavesRestoreTheSecondBothTimes) {
  feed("first");
  helpers().saveScreen();
  screen().clearWindow();
  feed("second");
  helpers().saveScreen();
  screen().clearWindow();
  helpers().restoreScreen();
  EXPECT_EQ(row(2), "second");
  screen().clearWindow();
  // Restoring does not use the image up, so the same one comes back again.
  helpers().restoreScreen();
  EXPECT_EQ(row(2), "second");
  // The cursor belongs to the image too: after six letters it stands in column 7.
  EXPECT_EQ(screen().whereX(), 7);
}

TEST_F(ScreenHelpersTest, BeepLastsThreeToFourTicks) {
  machine.speaker().recordEvents = true;
  session.settings.beepToneHz = 880;
  helpers().beep();
  const auto& events = machine.speaker().events;
  // One event for the tone starting and one for it stopping.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].frequency, session.settings.beepToneHz);
  uint64_t length = events[1].atMicros - events[0].atMicros;
  // The beep waits for the count to exceed 3, which is the fourth tick; the first may come early,
  // so the tone lasts between three and four periods.
  EXPECT_GE(length, 3 * kTickMicros);
  EXPECT_LE(length, 4 * kTickMicros + 10);
}

TEST_F(ScreenHelpersTest, FileExists) {
  dir.write("THERE.TXT", "x");
  EXPECT_TRUE(helpers().fileExists("there.txt"));
  EXPECT_FALSE(helpers().fileExists("MISSING.TXT"));
  // A missing directory is a plain false, just like a missing file.
  EXPECT_FALSE(helpers().fileExists("NODIR\\X.TXT"));
}

TEST(StatusTextTest, TwelveHourClock) {
  struct Case {
    DosTime time;
    const char* text;
  };
  // Hours 0 and 12 are the two whose remainder by 12 is 0; 11 and 13 lie on either side of noon.
  const Case cases[] = {
      {{0, 5, 9, 0}, "12:05:09 AM"},  {{12, 30, 0, 0}, "12:30:00 PM"}, {{13, 0, 0, 0}, "1:00:00 PM"},
      {{11, 59, 59, 99}, "11:59:59 AM"}, {{23, 1, 2, 0}, "11:01:02 PM"}, {{1, 0, 0, 0}, "1:00:00 AM"},
  };
  for (const Case& c : cases) EXPECT_EQ(clockText(c.time), c.text);
}

TEST(StatusTextTest, OnlineTimesAndPortSettings) {
  // 18.2 ticks a second, rounded to the nearest second.
  EXPECT_EQ(onlineTimeText(67795), "1:02:05");  // 3725 s
  EXPECT_EQ(droppedTimeText(67795), " 1: 2: 5");
  EXPECT_EQ(onlineTimeText(0), "0:00:00");
  // 9 ticks are 0.49 seconds and round down; 10 are 0.55 and round up.
  EXPECT_EQ(onlineSeconds(9), 0u);
  EXPECT_EQ(onlineSeconds(10), 1u);
  // Two columns are a minimum, so 100 hours widen the field and lose no digit.
  EXPECT_EQ(droppedTimeText(static_cast<uint32_t>(100 * 3600 * 18.2)), "100: 0: 0");

  EXPECT_EQ(portSettingsText(1, 2400, 0, false), "COM 1  2400 N81  ");
  EXPECT_EQ(portSettingsText(2, 38400, 1, true), "COM 2 38400 E72  ");
  EXPECT_EQ(portSettingsText(4, 300, 4, false), "COM 4   300 M71  ");
  EXPECT_EQ(portSettingsText(12, 2400, 0, false), "COM 12  2400 N81  ");  // not "COM 2"
  // "COM 3" takes 5 characters, the rate 6 and a space 1, so the parity letter is at index 12.
  EXPECT_EQ(portSettingsText(3, 9600, 2, false).substr(12, 3), "O71");
  EXPECT_EQ(portSettingsText(3, 9600, 3, false).substr(12, 3), "S71");
}

}  // namespace
}  // namespace korv::testing
