// The setup menu and the emulation toggles on a stand-in session: drawing, entries by key and by
// click, the save question and the way back to the terminal.
#include <filesystem>

#include "setup/tests/setup_fixture.h"

namespace korv::testing {
namespace {

class SetupMenuTest : public SetupTest {
 protected:
  SetupMenuTest() {
    // The terminal as the setup finds it: its window under the status row, some text on it.
    screen().setWindow(1, 2, kScreenColumns, kScreenRows);
    screen().write("terminal text");
    before = screen().video();
  }
  std::string line(int n) {
    std::string text = dir.read(kSettingsFileName);
    size_t at = 0;
    for (int i = 1; i < n; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(at, text.find("\r\n", at) - at);
  }
  VideoMemory before{};
};

TEST_F(SetupMenuTest, DrawsTheFramedMenuAndGivesTheTerminalBack) {
  Settings& s = session.settings;
  s.color(ColorItem::setupBorderColor) = 12;
  VideoMemory shown{};
  snapshot(shown);
  keys("x");
  runSetup(session);
  EXPECT_EQ(rowOf(shown, 1), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(rowOf(shown, 25), "\xC8" + std::string(78, '\xCD') + "\xBC");
  EXPECT_EQ(attrOf(shown, 80, 25), 12);
  EXPECT_EQ(rowOf(shown, 4), "\xBA" + std::string(32, ' ') + "Korvalin Setup" + std::string(32, ' ') + "\xBA");
  EXPECT_EQ(attrOf(shown, 34, 4), 15);
  const char* entries[] = {"Online Script configuration",
                           "Macro Editing",
                           "Communications port, baud rate, and initialization string",
                           "FastScreen Conifguration",
                           "Adjust Korvalin Plus Video",
                           "Translate Table editing",
                           "X - Exit to terminal mode"};
  for (int i = 0; i < 7; ++i) {
    const int row = 7 + 2 * i;  // inner rows 6 to 18
    EXPECT_EQ(rowOf(shown, row).substr(10, std::string(entries[i]).size()), entries[i]) << row;
    EXPECT_EQ(attrOf(shown, 11, row), s.color(ColorItem::setupValueColor)) << row;
    EXPECT_EQ(attrOf(shown, 12, row), s.color(ColorItem::setupOptionColor)) << row;
  }
  // Nothing changed: nothing asked, nothing written, the terminal as it was.
  EXPECT_FALSE(dir.exists(kSettingsFileName));
  EXPECT_EQ(screen().video(), before);
  EXPECT_EQ(screen().window().top, 2);
  EXPECT_EQ(screen().whereX(), 14);
}

TEST_F(SetupMenuTest, EntriesByClickedRow) {
  VideoMemory comm{}, afterFastScreens{};
  click(10);  // communications
  snapshot(comm);
  keys("9");  // AutoUpload off
  keys("0");
  click(12);  // the FastScreen screen, left with X
  keys("x");
  snapshot(afterFastScreens);
  click(7);   // any other row leaves
  keys("n");
  runSetup(session);
  EXPECT_EQ(rowOf(comm, 5), "\xBA" "1) Current baud rate: 2400" + std::string(52, ' ') + "\xBA");
  EXPECT_EQ(rowOf(afterFastScreens, 4).substr(33, 14), "Korvalin Setup");
  EXPECT_FALSE(session.settings.autoUpload);  // kept in memory after N
  EXPECT_FALSE(dir.exists(kSettingsFileName));
}

TEST_F(SetupMenuTest, YesSavesTheEditsAndTheBlankerCountsFromTheEnd) {
  keys("c");
  keys("1\r" "9600\r");
  keys("0");
  keys("a");
  keys("11" "60\r");
  keys("0");
  keys("t");
  keys("65\r" "97\r");
  keys("0\r");
  keys("X");
  VideoMemory question{};
  snapshot(question);
  keys("y");
  runSetup(session);
  EXPECT_EQ(rowOf(question, 1), "Save changes (Y/N)?");
  EXPECT_EQ(line(73), "9600");
  EXPECT_EQ(line(90), "60");
  EXPECT_EQ(line(155), "97");  // entry 65 on line 90 + 65
  EXPECT_EQ(session.state.tickCount, 0);
}

TEST_F(SetupMenuTest, AFailedSaveIsShownAndTheSessionGoesOn) {
  // A directory where the file should be: the new file cannot take its place.
  std::filesystem::create_directory(dir.file(kSettingsFileName));
  keys("c");
  keys("9");
  keys("0");
  keys("x");
  keys("y");
  VideoMemory failure{};
  snapshot(failure);
  keys(" ");
  runSetup(session);
  EXPECT_EQ(rowOf(failure, 1).substr(0, 23), "SCRIPTS.CFG not saved: ");
  EXPECT_FALSE(session.settings.autoUpload);
  EXPECT_EQ(screen().video(), before);
}

TEST_F(SetupMenuTest, PortChangesReopenThePortOnLeaving) {
  keys("c");
  keys("2" "5\r");  // a port that does not exist
  keys("0");
  keys("x");
  keys("n");
  runSetup(session);
  EXPECT_EQ(session.activePort, 5);
  // The driver's message is written in the terminal, where the user is back.
  EXPECT_EQ(row(2), "terminal textInvalid port number: 5");
}

// The emulation toggles: a box over the terminal with its own save question.
TEST_F(SetupMenuTest, EmulationTogglesAskToSaveAndEnterShowsTheMenuAgain) {
  Settings& s = session.settings;
  VideoMemory box{}, toggled{}, question{};
  snapshot(box);
  keys("1");  // the 1 then its Enter
  keys("\r");
  snapshot(toggled);
  keys("1\r");  // ANSI back on: the mark stays
  keys("x");    // a letter redraws
  keys("0");
  snapshot(question);
  keys("\r");   // Enter: the menu again
  keys("2\r");
  keys("0");
  keys("y");
  editEmulation(session);
  const std::string line196(9, '\xC4');
  EXPECT_EQ(rowOf(box, 10).substr(14), line196 + "Korvalin Plus Terminal Emulation" + line196);
  EXPECT_EQ(attrOf(box, 15, 10), 0x17);
  EXPECT_EQ(rowOf(box, 11).substr(14), " 1> Ansi   ON      2> [fcolor] ON    3> Avatar ON");
  EXPECT_EQ(attrOf(box, 15, 11), 0x10 | s.color(ColorItem::setupValueColor));
  EXPECT_EQ(rowOf(box, 13).substr(14), "Toggle which (0 to exit) -->");
  EXPECT_EQ(rowOf(toggled, 11).substr(14, 14), " 1> Ansi   OFF");
  EXPECT_EQ(rowOf(question, 1), "Save changes (Y/N)?");
  EXPECT_TRUE(s.ansiOn);
  EXPECT_FALSE(s.fcolorOn);
  EXPECT_EQ(line(348), "1");
  EXPECT_EQ(line(349), "0");
  EXPECT_EQ(screen().video(), before);
  EXPECT_GT(session.statusRefreshes, 0);
}

TEST_F(SetupMenuTest, EmulationMenuLeftWithoutChangesOrWithNoSavesNothing) {
  keys("0");
  editEmulation(session);
  keys("3\r");
  keys("0");
  keys("n");
  editEmulation(session);
  EXPECT_FALSE(session.settings.avatarOn);
  EXPECT_FALSE(dir.exists(kSettingsFileName));
  EXPECT_EQ(screen().video(), before);
}

}  // namespace
}  // namespace korv::testing
