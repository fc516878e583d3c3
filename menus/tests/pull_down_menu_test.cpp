// runPullDownMenu over the sim machine: what it starts for keys and clicks, the screen between
// actions, and what it puts back when it closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/pull_down_menu.h"
#include "menus/tests/machine_console.h"

namespace korv {
namespace {

class PullDownMenuRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen& s = screen();
    s.setWindow(1, 2, 80, 25);
    s.textColor(14);
    s.textBackground(1);
    for (int row = 1; row <= 24; ++row) s.write("terminal text\r\n");
    s.gotoXY(7, 5);
    machine_.screen().video()[0] = 'S';  // the status line's first cell
    features_.showHelp = [this] { log_.push_back("help"); };
    features_.dial = [this] {
      log_.push_back("dial");
      screen().video()[2 * 80 * 10] = 'X';  // a screen of its own, which the menu takes back
    };
    features_.emulation = [this] { log_.push_back("emulation"); };
    features_.file = [this](FileEntry e) {
      log_.push_back("file " + std::to_string(static_cast<int>(e)));
      if (e == FileEntry::ExitToDos) machine_.halt(0);
    };
    features_.setup = [this](SetupEntry e) { log_.push_back("setup " + std::to_string(static_cast<int>(e))); };
    features_.flip = [this](MenuToggle t) {
      log_.push_back("flip " + std::to_string(static_cast<int>(t)));
      if (t == MenuToggle::StatusBar) statusBar_ = !statusBar_;
    };
    features_.statusBarOn = [this] { return statusBar_; };
    before_ = screen().video();
  }
  Screen& screen() { return machine_.screen(); }
  void run() { runPullDownMenu(console_, features_); }

  TempDir dir_;
  SimMachine machine_{dir_.path()};
  testing::MachineConsole console_{machine_};
  MenuFeatures features_;
  std::vector<std::string> log_;
  bool statusBar_ = true;
  VideoMemory before_{};
};

TEST_F(PullDownMenuRun, ClosingPutsTheTerminalBack) {
  std::string bar, box;
  machine_.typeAt(1000, Key{13, 0});
  machine_.at(500, [&] { bar = screen().rowText(1, 47, 64); });
  machine_.at(1500, [&] { box = screen().rowText(2, 5, 27); });
  machine_.typeAt(2000, Key{27, 0});  // Escape in a box opened with Enter closes the menu
  run();
  EXPECT_EQ(bar, "Korvalin Plus Menu");
  EXPECT_EQ(box, "\xB3 Edit          ALT-E \xB3");
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(screen().video() == before_);
  EXPECT_EQ(screen().textAttr(), 0x1E);
  EXPECT_EQ(screen().window().top, 2);
  EXPECT_EQ(screen().whereX(), 7);
  EXPECT_EQ(screen().whereY(), 5);
}

TEST_F(PullDownMenuRun, ActionsAndTheScreenBetweenThem) {
  std::string afterDial;
  machine_.typeKeys("d");  // dial, and the menu stays
  machine_.at(1000, [&] { afterDial = screen().rowText(11, 1, 8) + "|" + screen().rowText(1, 47, 64); });
  machine_.typeAt(2000, Key{'T', 0});
  machine_.typeAt(2000, Key{'m', 0});  // Toggles: Music
  machine_.typeAt(2000, Key{'s', 0});  // Setup box
  machine_.typeAt(2000, Key{0, scan::kDown});
  machine_.typeAt(2000, Key{13, 0});  // Online Scripts
  machine_.typeAt(2000, Key{0, scan::kLeft});  // the help item
  machine_.typeAt(2000, Key{13, 0});           // shows the help and closes
  run();
  EXPECT_EQ(afterDial, "terminal|Korvalin Plus Menu");
  EXPECT_EQ(log_, (std::vector<std::string>{"dial", "flip 9", "setup 1", "help"}));
  EXPECT_TRUE(screen().video() == before_);
}

TEST_F(PullDownMenuRun, TheStatusBarSwitchChangesTheWindowLeftBehind) {
  machine_.typeKeys("TS\x1b");
  run();
  EXPECT_EQ(log_, (std::vector<std::string>{"flip 7"}));
  EXPECT_EQ(screen().window().top, 1);
  EXPECT_EQ(screen().rowText(1, 1, 80), std::string(80, ' '));  // no stale status line
  EXPECT_EQ(screen().rowText(2, 1, 13), "terminal text");
  EXPECT_EQ(screen().whereY(), 6);  // the same place on the screen
}

TEST_F(PullDownMenuRun, ExitToDosEndsTheProgramFromTheBox) {
  const std::vector<Key> ways[] = {
      {Key{'f', 0}, Key{'x', 0}},                       // by its letter
      {Key{13, 0}, Key{0, scan::kUp}, Key{13, 0}},      // by Enter, in a box opened with Enter
  };
  for (const std::vector<Key>& keys : ways) {
    for (Key key : keys) machine_.typeKey(key);
    log_.clear();
    int code = runGuarded(machine_, [&] {
      run();
      return 5;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"file 6"}));
  }
}

TEST_F(PullDownMenuRun, TheMouse) {
  machine_.setMouseAvailable(true);
  ASSERT_TRUE(machine_.mouse().reset());
  testing::clickAt(machine_, 1000, 14, 0);     // Dial, on its release
  testing::clickAt(machine_, 10000, 40, 0);    // Toggles: the box opens
  testing::clickAt(machine_, 20000, 50, 4);    // the entry on screen row 5, Decode Ascii, at the press
  // The button is still down on the bar: its release below the bar closes the menu.
  run();
  EXPECT_EQ(log_, (std::vector<std::string>{"dial", "flip 3"}));
  EXPECT_TRUE(screen().video() == before_);
}

}  // namespace
}  // namespace korv
