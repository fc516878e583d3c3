#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialscreen/dialer.h"
#include "platform/screen.h"

namespace korv {
namespace {

constexpr uint64_t kSecond = 1'000'000;

std::vector<std::string> described(const std::vector<DialAction>& actions) {
  std::vector<std::string> out;
  for (const DialAction& a : actions) out.push_back(describe(a));
  return out;
}

using Lines = std::vector<std::string>;

const DialEntry kBoard{"Demo", "555-1234", "", "", ""};
const DialSettings kSettings{"atdt", 60, 2400};

// A dialer counting down on entry 1 since time 0.
Dialer countingDown(const DialEntry& entry = kBoard, DialSettings settings = kSettings) {
  Dialer d;
  (void)d.start(1, entry, settings);
  (void)d.settled(0);
  return d;
}

// The count-down writes, carried out on a screen, as row 23 shows them.
struct Shown {
  Screen screen;
  void apply(const std::vector<DialAction>& actions) {
    for (const DialAction& a : actions) {
      if (a.kind == DialAction::Kind::write) applyScreenWrite(screen, a.write);
    }
  }
  std::string row23() const {
    std::string t = screen.rowText(23);
    return t.erase(t.find_last_not_of(' ') + 1);
  }
};

TEST(Dialer, PortRateAndTheDialText) {
  struct Case {
    std::string comPort, baud;
    Lines setup;
  } cases[] = {
      {"", "", {"baud 2400", "wait 10"}},
      {"0", "0", {"baud 2400", "wait 10"}},
      {"2", "9600", {"port 2", "baud 9600", "wait 10"}},
      {"3x", " 9600", {"port 3", "baud 9600", "wait 10"}},
      {"5", "9600 ", {"baud 2400", "wait 10"}},
      {"4", "65535", {"port 4", "baud 65535", "wait 10"}},
      // Past 16 bits the rate in use stays, as for text that is no number.
      {"", "115200", {"baud 2400", "wait 10"}},
  };
  for (const Case& c : cases) {
    Dialer d;
    EXPECT_EQ(described(d.start(1, DialEntry{"B", "555-1234", "", c.comPort, c.baud}, kSettings)), c.setup)
        << c.comPort << "/" << c.baud;
    EXPECT_EQ(d.state(), DialState::settling);
  }

  Dialer d;
  (void)d.start(7, kBoard, kSettings);
  EXPECT_TRUE(d.clock(5 * kSecond).empty());  // nothing is sent before the 10 ticks have passed
  EXPECT_EQ(described(d.settled(0)),
            (Lines{"send atdt555-1234\\r",
                   "write 1,23 '60 seconds left.\\r\\nPress any key to abort, X to extend timer, R to repeat dial.'"}));
  EXPECT_EQ(d.state(), DialState::countingDown);

  // An entry past the end of a short file sends the prefix and the CR only.
  Dialer empty;
  (void)empty.start(299, DialEntry{}, kSettings);
  EXPECT_EQ(described(empty.settled(0))[0], "send atdt\\r");
}

TEST(Dialer, CountDownOnTheMonotonicClock) {
  Dialer d = countingDown();
  EXPECT_EQ(d.nextDeadline(), 1 * kSecond);
  EXPECT_TRUE(d.clock(kSecond - 1).empty());
  EXPECT_EQ(described(d.clock(kSecond)), (Lines{"clock", "write 1,23 c15 '59'"}));
  EXPECT_TRUE(d.clock(kSecond + 500'000).empty());
  EXPECT_EQ(described(d.clock(51 * kSecond)), (Lines{"clock", "write 1,23 c15 ' 9'"}));
  EXPECT_EQ(d.nextDeadline(), 52 * kSecond);
  // 0 seconds left is still waiting; the attempt ends when they go below 0.
  EXPECT_EQ(described(d.clock(60 * kSecond)), (Lines{"clock", "write 1,23 c15 ' 0'"}));
  EXPECT_EQ(described(d.clock(61 * kSecond)), (Lines{"clock", "write 1,23 c15 '-1'", "send \\r", "finished"}));
  EXPECT_EQ(d.state(), DialState::idle);
}

TEST(Dialer, XTwiceAddsTwentySeconds) {
  Dialer d = countingDown();
  (void)d.clock(5 * kSecond);  // 55 left
  EXPECT_EQ(described(d.key(Key{'X', 0}, 5 * kSecond)), (Lines{"clock", "write 1,23 c15 '65'"}));
  EXPECT_EQ(described(d.key(Key{'x', 0}, 5 * kSecond)), (Lines{"clock", "write 1,23 c15 '75'"}));
  EXPECT_EQ(d.nextDeadline(), 6 * kSecond);  // 74 left from then on
  // The time-out moves with it: 60 + 20 seconds, then one more.
  EXPECT_EQ(described(d.clock(80 * kSecond)).back(), "write 1,23 c15 ' 0'");
  EXPECT_EQ(described(d.clock(81 * kSecond)).back(), "finished");
}

TEST(Dialer, NinetyNineOverOneHundredTwenty) {
  Dialer d;
  Shown shown;
  (void)d.start(1, kBoard, DialSettings{"atdt", 120, 2400});
  shown.apply(d.settled(0));
  EXPECT_EQ(shown.row23(), "120 seconds left.");
  shown.apply(d.clock(20 * kSecond));
  EXPECT_EQ(shown.row23(), "100 seconds left.");
  shown.apply(d.clock(21 * kSecond));
  EXPECT_EQ(shown.row23(), "990 seconds left.");
  EXPECT_EQ(shown.screen.attrAt(1, 23) & 0x0F, 15);
  EXPECT_EQ(shown.screen.attrAt(4, 23) & 0x0F, 7);  // the rest of the line as first written
  EXPECT_EQ(shown.screen.rowText(24, 1, 22), "Press any key to abort");
}

TEST(Dialer, AKeyAbortsAndRTogglesRepeat) {
  Dialer d = countingDown();
  EXPECT_EQ(described(d.key(Key{0, scan::kF1}, kSecond)), (Lines{"send \\r", "finished"}));

  Dialer r = countingDown();
  EXPECT_TRUE(r.key(Key{'R', 0}, kSecond).empty());
  EXPECT_TRUE(r.repeatDial());
  EXPECT_TRUE(r.key(Key{'r', 0}, kSecond).empty());
  EXPECT_FALSE(r.repeatDial());
  EXPECT_TRUE(r.key(Key{'R', 0}, kSecond).empty());
  EXPECT_EQ(described(r.key(Key{' ', 0}, kSecond)), (Lines{"send \\r", "redial 1"}));
}

TEST(Dialer, RepeatDialRedialsAtOnceWithoutTheList) {
  Dialer d = countingDown();
  (void)d.key(Key{'r', 0}, 0);
  Lines timedOut = described(d.clock(61 * kSecond));
  EXPECT_EQ(Lines(timedOut.end() - 2, timedOut.end()), (Lines{"send \\r", "redial 1"}));
  // The entry is read again and dialled; the prompt now offers to stop repeating.
  EXPECT_EQ(described(d.start(1, kBoard, kSettings)), (Lines{"baud 2400", "wait 10"}));
  EXPECT_EQ(described(d.settled(62 * kSecond)),
            (Lines{"send atdt555-1234\\r",
                   "write 1,23 '60 seconds left.\\r\\nPress any key to retry, X to extend timer, R to abort.'"}));
  EXPECT_EQ(described(d.clock(63 * kSecond)), (Lines{"clock", "write 1,23 c15 '59'"}));
}

TEST(Dialer, ConnectionAnnouncedLoggedAndTheTune) {
  struct Case {
    bool tunePlaying;
    Lines onCarrier, onKey;
  } cases[] = {
      {false,
       {"message C O N N E C T E D ! Press any key.", "log Connected to #1. (555-1234)", "tune on"},
       {"tune off", "connected"}},
      // The tune the user switched on plays on after the key, hooked only once.
      {true, {"message C O N N E C T E D ! Press any key.", "log Connected to #1. (555-1234)"}, {"connected"}},
  };
  for (const Case& c : cases) {
    Dialer d = countingDown();
    (void)d.key(Key{'R', 0}, 0);
    EXPECT_EQ(described(d.carrier(c.tunePlaying)), c.onCarrier);
    EXPECT_EQ(d.state(), DialState::announced);
    EXPECT_FALSE(d.repeatDial());
    EXPECT_TRUE(d.clock(100 * kSecond).empty());  // no time-out after the connection
    EXPECT_EQ(described(d.key(Key{0, scan::kF1}, 100 * kSecond)), c.onKey);
    EXPECT_EQ(d.state(), DialState::idle);
  }

  Dialer later;
  (void)later.start(123, kBoard, kSettings);
  (void)later.settled(0);
  EXPECT_EQ(described(later.carrier(false))[1], "log Connected to #123. (555-1234)");
}

TEST(Dialer, AScriptOnConnectionWritesNoLogLine) {
  Dialer d = countingDown(DialEntry{"Demo", "555-1234", "LOGON", "", ""});
  (void)d.key(Key{'R', 0}, 0);
  EXPECT_EQ(described(d.carrier(false)), (Lines{"message Executing Script...", "script LOGON", "connected"}));
  EXPECT_FALSE(d.repeatDial());
  EXPECT_EQ(d.state(), DialState::idle);
}

}  // namespace
}  // namespace korv
