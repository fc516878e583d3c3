// The trigger cases through a whole terminal: the pipeline feeds the matcher what the escape
// interpreter leaves, the stored screen appears, the board's copy is dropped and the user's key
// goes to the board.

#include <gtest/gtest.h>

#include <string>

#include "core/tests/terminal_fixture.h"

namespace korv::testing {
namespace {

constexpr const char* kStoredScreen = "\x1b[2J\x1b[1;36mSTORED MENU\r\n\x1b[0mC) Chat  G) Goodbye\r\n";

class FastScreenTriggerTest : public TerminalTest {
 protected:
  void startWith(bool fastScreensOn, std::string_view storedScreen = kStoredScreen) {
    dir.write("FASTSCN.DAT", "Main Menu\r\nFASTSCN.1\r\n");
    dir.write("FASTSCN.1", storedScreen);
    writeSettings([fastScreensOn](Settings& s) { s.ansiOn = s.fastScreensOn = fastScreensOn; });
    start();
    terminal->settings.ansiOn = true;
  }
  // What the board sends, taken by the main loop as it comes.
  void receive(std::string_view text) {
    line->queue(text);
    for (int pass = 0; pass < 10000 && (line->queued() > 0 || !terminal->serial.receivedBlock().empty()); ++pass) {
      machine.advance(kMillis);
      while (terminal->mainLoopPass()) {
      }
    }
  }
  bool storedScreenShown() { return row(2) == "STORED MENU"; }
};

struct TriggerCase {
  const char* name;
  const char* received;
  bool shown;
};

TEST_F(FastScreenTriggerTest, Triggers) {
  const TriggerCase cases[] = {
      {"the trigger", "Welcome!\r\nMain Menu", true},
      {"in capitals", "MAIN MENU", false},
      {"the second M breaks the match and does not start a new one", "MaMain Menu", false},
      {"an escape sequence inside the trigger resets it", "Main \x1b[1mMenu", false},
      {"a later whole trigger still counts", "Main \x1b[1mMenu, Main Menu", true},
      {"a colour code inside is plain text to the matcher", "Main [fr]Menu", false},
  };
  for (const TriggerCase& c : cases) {
    startWith(true);
    receive(c.received);
    EXPECT_EQ(storedScreenShown(), c.shown) << c.name;
  }
}

TEST_F(FastScreenTriggerTest, SwitchedOffNothingIsShownAndTheMatchGoesOnWhenSwitchedOn) {
  startWith(false);
  receive("Main Menu");
  EXPECT_FALSE(storedScreenShown());
  // The positions live on while the switch is off and are only fed while it is on.
  receive("Main ");
  press(extended(scan::kAltF1));
  receive("Menu");
  EXPECT_FALSE(storedScreenShown());
  receive("Main Menu");
  EXPECT_TRUE(storedScreenShown());
}

TEST_F(FastScreenTriggerTest, TheBoardsCopyIsDroppedAndTheKeyGoesToTheBoard) {
  startWith(true);
  // The user chooses while looking at the stored screen.
  machine.typeAt(machine.nowMicros() + kSecond, Key{'c', 0});
  receive("Main Menu\b\b\b\b\b\b\b\b\bthe slow copy of the menu");
  EXPECT_TRUE(storedScreenShown());
  EXPECT_EQ(row(3), "C) Chat  G) Goodbye");
  // The trigger's last character goes on through the pipeline and is shown at the cursor.
  EXPECT_EQ(row(4), "u");
  // Shown until the key, which the main loop then sends.
  EXPECT_EQ(machine.nowMicros() / kSecond, 1u);
  EXPECT_EQ(line->sent, "c");
  EXPECT_EQ(screen().rowText(5).find("slow copy"), std::string::npos);
}

// Hands over a key at its second poll: the machine is polled while the stored screen is drawn,
// which is how a key typed meanwhile reaches the keyboard.
class KeyAtSecondPoll : public EventSource {
 public:
  explicit KeyAtSecondPoll(Machine& machine) : machine_(machine) {}
  void service(uint64_t, bool) override {
    if (++polls_ == 2) machine_.keyboard().pushChar('g');
  }

 private:
  Machine& machine_;
  int polls_ = 0;
};

TEST_F(FastScreenTriggerTest, AKeyDuringTheDrawingStopsItAndGoesToTheBoard) {
  startWith(true, std::string("\x1b[2JFIRST\r\n") + std::string(2000, '.') + "LAST");
  KeyAtSecondPoll source(machine);
  feed("Main Men");
  machine.addEventSource(&source);
  feed("u");
  machine.removeEventSource(&source);
  EXPECT_EQ(row(2), "FIRST");
  for (int r = 2; r <= kScreenRows; ++r) EXPECT_EQ(screen().rowText(r).find("LAST"), std::string::npos) << r;
  while (terminal->mainLoopPass()) {
  }
  EXPECT_EQ(line->sent, "g");
}

TEST_F(FastScreenTriggerTest, AKeyAlreadyWaitingDrawsNothing) {
  startWith(true);
  feed("Main Men");
  machine.typeKeys("g");
  feed("u");
  EXPECT_EQ(row(2), "Main Menu");
  while (terminal->mainLoopPass()) {
  }
  EXPECT_EQ(line->sent, "g");
}

}  // namespace
}  // namespace korv::testing
