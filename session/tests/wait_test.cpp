// The session's one wait on the simulated machine, with the stand-in host: this test links only
// session and below, as a feature's test does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "session/tests/session_fixture.h"

namespace korv::testing {
namespace {

constexpr uint64_t kFarAway = 3600 * kSecond;

class WaitTest : public SessionTest {
 protected:
  // Keys can still come (a scripted action far ahead), so end of input plays no part.
  void keepInputOpen() {
    machine.at(kFarAway, [] {});
  }
};

struct WaitCase {
  const char* name;
  std::function<void(SimMachine&, ScriptedLine&)> script;  // what the test plays meanwhile
  WaitRequest request;
  WaitEnd end;
  uint64_t endsAtMillis;  // machine time when the wait ended, to the millisecond
  const char* row1;       // the screen's first row afterwards
  size_t leftInRing;      // received bytes still waiting afterwards
};

TEST_F(WaitTest, WhatEndsAWaitAndWhatHappensMeanwhile) {
  const WaitCase cases[] = {
      {"a key ends it; received text stays in the ring",
       [](SimMachine& m, ScriptedLine& l) {
         l.queue("abc");
         m.typeAt(kSecond, Key{'k', 0});
       },
       WaitRequest().untilKey().forTicks(100), WaitEnd::key, 1000, "", 3},
      {"ticks run out", [](SimMachine&, ScriptedLine&) {}, WaitRequest().untilKey().forTicks(18), WaitEnd::deadline,
       1043, "", 0},
      {"machine time runs out", [](SimMachine&, ScriptedLine&) {}, WaitRequest().until(2 * kSecond),
       WaitEnd::deadline, 2000, "", 0},
      {"received text shown until the text waited for",
       [](SimMachine&, ScriptedLine& l) { l.queue("hello OK rest"); },
       WaitRequest().untilText("OK").showing(ReceivedText::shown).forTicks(100), WaitEnd::text, 0, "hello OK", 5},
      {"received text taken unshown until the text waited for",
       [](SimMachine&, ScriptedLine& l) { l.queue("xxOKyy"); },
       WaitRequest().untilText("OK").showing(ReceivedText::taken), WaitEnd::text, 0, "", 2},
      {"shown text while waiting for a key",
       [](SimMachine& m, ScriptedLine& l) {
         l.queue("board text");
         m.typeAt(kSecond, Key{'k', 0});
       },
       WaitRequest().untilKey().showing(ReceivedText::shown), WaitEnd::key, 1000, "board text", 0},
      {"a byte left in the ring, NULs before it dropped",
       [](SimMachine&, ScriptedLine& l) { l.at(500 * kMillis, [&l] { l.queue(std::string("\0x", 2)); }); },
       WaitRequest().untilByte().forTicks(100), WaitEnd::received, 500, "", 1},
      {"carrier lost",
       [](SimMachine&, ScriptedLine& l) {
         l.lines.dcd = true;
         l.at(kSecond, [&l] { l.lines.dcd = false; });
       },
       WaitRequest().untilKey().untilCarrierChange(), WaitEnd::carrier, 1000, "", 0},
      {"a mouse button pressed; a move alone does not end it",
       [](SimMachine& m, ScriptedLine&) {
         m.at(kSecond, [&m] { m.moveMouse(80, 16, 0); });
         m.at(2 * kSecond, [&m] { m.moveMouse(80, 16, 1); });
       },
       WaitRequest().untilKey().untilMouseButton(), WaitEnd::mouse, 2000, "", 0},
      {"the mouse moved while its button is held",
       [](SimMachine& m, ScriptedLine&) {
         m.moveMouse(80, 16, 1);
         m.at(kSecond, [&m] { m.moveMouse(88, 16, 1); });
       },
       WaitRequest().untilMouseChange(MouseState{1, 80, 16}), WaitEnd::mouse, 1000, "", 0},
  };
  for (const WaitCase& c : cases) {
    TempDir caseDir;
    SimMachine m(caseDir.path());
    auto l = std::make_shared<ScriptedLine>();
    attachLine(m, 1, l);
    StandInSession s(m);
    s.reopenPort();
    m.setMouseAvailable(true);
    s.state.mousePresent = s.helpers.mouseReset();
    m.at(kFarAway, [] {});
    c.script(m, *l);
    const uint64_t start = m.nowMicros();
    EXPECT_EQ(s.wait(c.request), c.end) << c.name;
    EXPECT_EQ((m.nowMicros() - start) / kMillis, c.endsAtMillis) << c.name;
    std::string shown = m.screen().rowText(1);
    EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), c.row1) << c.name;
    m.poll();
    EXPECT_EQ(s.serial.receiveCount(), c.leftInRing) << c.name;
  }
}

TEST_F(WaitTest, EndOfInputEndsOnlyAWaitWithoutADeadlineUnlessAsked) {
  // No keys and nothing scripted: input has ended from the start.
  EXPECT_EQ(session.wait(WaitRequest().untilKey()), WaitEnd::inputEnded);
  EXPECT_EQ(machine.nowMicros(), 0u);
  EXPECT_EQ(session.wait(WaitRequest().untilKey().forTicks(18)), WaitEnd::deadline);
  EXPECT_EQ(session.wait(WaitRequest().untilKey().forTicks(18).onInputEnd(InputEnd::endsWait)), WaitEnd::inputEnded);
  // A wait for the line alone goes on.
  line->at(machine.nowMicros() + kSecond, [this] { line->queue("!"); });
  EXPECT_EQ(session.wait(WaitRequest().untilByte().onInputEnd(InputEnd::ignored)), WaitEnd::received);
}

TEST_F(WaitTest, TheStatusLineAndTheMenuClockRunOnlyWhenAsked) {
  keepInputOpen();
  session.settings.color(ColorItem::clockColor) = 11;
  session.wait(WaitRequest().forTicks(5));
  EXPECT_EQ(session.statusRefreshes, 0);
  EXPECT_EQ(row(3), "");
  session.wait(WaitRequest().forTicks(5).withStatusLine().withMenuClock());
  EXPECT_GT(session.statusRefreshes, 5);
  // Row 2 of the terminal window; the simulated clock starts at noon.
  EXPECT_EQ(row(3).substr(67), "12:00:00 PM");
  EXPECT_EQ(machine.screen().attrAt(68, 3) & 0x0F, 11);
}

// A feature as the features will be written: it takes the session and nothing else.
namespace feature {
// Asks on row 1 and waits for the answer while the board's text is shown; false when no answer
// came within ten seconds or the call ended meanwhile.
bool askToContinue(Session& session) {
  session.helpers.statusMessage("Continue (Y/N)?");
  const WaitEnd end = session.wait(
      WaitRequest().untilKey().untilCarrierChange().forTicks(182).showing(ReceivedText::shown).withStatusLine());
  if (end != WaitEnd::key) return false;
  const Key key = session.helpers.readKey();
  return key.ch == 'y' || key.ch == 'Y';
}
}  // namespace feature

TEST_F(WaitTest, AFeatureStandInWaitsThroughTheSession) {
  line->lines.dcd = true;
  machine.typeAt(3 * kSecond, Key{'y', 0});
  line->at(kSecond, [this] { line->queue("still here"); });
  EXPECT_TRUE(feature::askToContinue(session));
  EXPECT_EQ(row(1), "Continue (Y/N)?");
  EXPECT_EQ(row(2), "still here");

  line->at(machine.nowMicros() + kSecond, [this] { line->lines.dcd = false; });
  keepInputOpen();
  EXPECT_FALSE(feature::askToContinue(session));
}

}  // namespace
}  // namespace korv::testing
