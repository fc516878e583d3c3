// The help screen: the thank-you line's columns and colours, the keys and the mouse that end it,
// Home on to the keyword search, and the message for a missing KORVHELP.SCN.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "menus/help_screen.h"
#include "menus/tests/machine_console.h"

namespace korv {
namespace {

TEST(HelpAnimation, ColumnsAndColours) {
  Screen screen;
  HelpAnimation animation;
  struct Pass {
    int pass;  // from 1
    int column;
    char ch;
    uint8_t attr;
  } passes[] = {
      {1, 22, 'T', 0x31},  {2, 23, 'h', 0x32},   {15, 36, 'u', 0x3F}, {16, 37, 's', 0x30},  // 15, then 0
      {17, 38, 'i', 0x31}, {34, 55, '!', 0x32},  // the last column
      {35, 22, 'T', 0x33},                       // and round again from column 22
  };
  int done = 0;
  for (const Pass& p : passes) {
    while (done < p.pass) {
      animation.step(screen);
      ++done;
    }
    EXPECT_EQ(screen.charAt(p.column, 25), p.ch) << p.pass;
    EXPECT_EQ(screen.attrAt(p.column, 25), p.attr) << p.pass;
  }
  EXPECT_EQ(screen.attrAt(21, 25), 0x07);
  EXPECT_EQ(screen.attrAt(56, 25), 0x07);
  EXPECT_EQ(screen.rowText(25, 22, 55), std::string(HelpAnimation::kThankYou));
}

class HelpScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    VideoMemory help;
    help.fill('h');
    dir_.write("KORVHELP.SCN", std::string(help.begin(), help.end()));
    screen().setWindow(1, 2, 80, 25);
    screen().write("terminal");
  }
  Screen& screen() { return machine_.screen(); }
  void show() { showHelpScreen(console_, HelpPlaces{}); }
  TempDir dir_;
  SimMachine machine_{dir_.path()};
  testing::MachineConsole console_{machine_};
};

TEST_F(HelpScreen, AKeyEndsItAndTheTerminalScreenComesBack) {
  // Seen while it waits: the help screen with the thank-you line running.
  std::string during;
  machine_.at(1000, [&] { during = screen().rowText(1, 1, 3) + screen().rowText(25, 22, 22); });
  machine_.typeAt(2000, Key{'G', 0});  // a capital G has Home's code as its character
  show();
  EXPECT_EQ(during, "hhhT");
  EXPECT_EQ(console_.saves, 1);
  EXPECT_EQ(console_.restores, 1);
  EXPECT_EQ(screen().rowText(2, 1, 8), "terminal");
  EXPECT_EQ(machine_.keyboard().waiting(), 0u);
}

TEST_F(HelpScreen, HomeLeadsToTheKeywordSearch) {
  dir_.write("KEYWORDS.DAT", "\x14HANGUP\r\nAlt-H hangs up.\r\n\x18\r\n");
  std::string found;
  machine_.typeKey(Key{0, scan::kHome});
  machine_.typeKeys("hangup\r");
  machine_.typeAt(1000, Key{0, scan::kF1});  // any other key, an extended one read whole
  machine_.at(500, [&] { found = screen().rowText(4, 3, 17); });
  show();
  EXPECT_EQ(found, "Alt-H hangs up.");
  EXPECT_EQ(screen().rowText(2, 1, 8), "terminal");  // the terminal screen, not the help screen
  EXPECT_EQ(machine_.keyboard().waiting(), 0u);
}

TEST_F(HelpScreen, AMouseButtonEndsItOnRelease) {
  machine_.setMouseAvailable(true);
  ASSERT_TRUE(machine_.mouse().reset());
  testing::clickAt(machine_, 1000, 10, 10, 5000);
  machine_.typeAt(100000, Key{'x', 0});
  show();
  EXPECT_LT(machine_.nowMicros(), 100000u) << "the release ended it, not the key";
  EXPECT_EQ(machine_.mouse().state().buttons, 0);
  EXPECT_EQ(console_.restores, 1);
}

TEST_F(HelpScreen, TheMessageWhenTheScreenFileIsMissing) {
  std::remove(dir_.file("KORVHELP.SCN").c_str());
  std::string seen;
  machine_.typeAt(1000, Key{0, scan::kF10});
  machine_.typeAt(2000, Key{'x', 0});
  machine_.at(500, [&] {
    for (int row = 2; row <= 4; ++row) seen += screen().rowText(row, 1, static_cast<int>(kHelpMissing[row - 2].size())) + "|";
  });
  show();
  EXPECT_EQ(seen, std::string(kHelpMissing[0]) + "|" + std::string(kHelpMissing[1]) + "|" + std::string(kHelpMissing[2]) + "|");
  EXPECT_EQ(screen().rowText(2, 1, 8), "terminal");
  EXPECT_LT(machine_.nowMicros(), 2000u) << "one key, the extended one whole, ended it";
}

}  // namespace
}  // namespace korv
