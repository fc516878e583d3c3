// FastScreens on a stand-in session: the matcher's positions, FASTSCN.DAT as the terminal loads
// it, a stored screen drawn and left, and the configuration screen.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fastscreens/fast_screen_matcher.h"
#include "fastscreens/fast_screen_settings.h"
#include "fastscreens/fast_screens.h"
#include "session/tests/session_fixture.h"

namespace korv::testing {
namespace {

using fastpack::FastScreenTable;

// The table is built in memory, so the matcher tests need no FASTSCN.DAT. The count before the
// increment is the free place: the first trigger goes to entries[0] with FASTSCN.1, while the
// matcher reports that entry as 1.
FastScreenTable tableOf(std::vector<std::string> triggers) {
  FastScreenTable table;
  for (std::string& trigger : triggers) {
    table.entries[static_cast<size_t>(table.count)].trigger = std::move(trigger);
    table.entries[static_cast<size_t>(table.count)].screenFile = "FASTSCN." + std::to_string(table.count + 1);
    ++table.count;
  }
  return table;
}

struct MatchCase {
  const char* name;
  std::vector<std::string> triggers;
  std::string received;  // a 0 stands for a character the escape interpreter consumed
  // (index of the character in `received`, entry completed by it)
  std::vector<std::pair<size_t, int>> completed;
};

TEST(FastScreenMatcher, Triggers) {
  // Positions count from 1. In "MaMain Menu" the first two characters move the position to 3; the
  // second M is compared with the i, fails, sets it back to 1 and is used up. The M of Menu then
  // matches, but its e breaks against the a.
  const MatchCase cases[] = {
      {"the whole trigger, at its last character", {"Main Menu"}, "Main Menu", {{8, 1}}},
      {"case matters", {"Main Menu"}, "MAIN MENU main menu", {}},
      {"the breaking character is not retried as the first", {"Main Menu"}, "MaMain Menu", {}},
      {"after a break the next start counts", {"Main Menu"}, "MaX Main Menu", {{12, 1}}},
      {"a consumed character inside resets", {"Main Menu"}, std::string("Main ") + '\0' + "Menu", {}},
      {"twice in a row", {"Main Menu"}, "Main MenuMain Menu", {{8, 1}, {17, 1}}},
      {"one character completes two entries, in table order", {"Main Menu", "Menu"}, "Main Menu", {{8, 1}, {8, 2}}},
      {"entries are matched each on its own", {"abc", "xbc"}, "xabcxbc", {{3, 1}, {6, 2}}},
      {"an empty trigger never completes", {"", "a"}, "aa", {{0, 2}, {1, 2}}},
      {"a single character", {"\xFE"}, "a\xFE", {{1, 1}}},
  };
  for (const MatchCase& c : cases) {
    const FastScreenTable table = tableOf(c.triggers);
    // Positions outlast a character, so without a new matcher a trigger half matched in one case
    // would run on into the next.
    FastScreenMatcher matcher(table);
    std::vector<std::pair<size_t, int>> completed;
    for (size_t i = 0; i < c.received.size(); ++i) {
      // Where char is signed, "\xFE" would be negative; the cast hands the matcher 254, as a
      // received byte.
      const FastScreenMatcher::Completed got = matcher.matchFastScreens(static_cast<uint8_t>(c.received[i]));
      for (int k = 0; k < got.count; ++k) completed.emplace_back(i, got.entries[static_cast<size_t>(k)]);
    }
    EXPECT_EQ(completed, c.completed) << c.name;
  }
}

TEST(FastScreenMatcher, PositionsPersistBetweenCharacters) {
  const FastScreenTable table = tableOf({"Main Menu"});
  FastScreenMatcher matcher(table);
  for (char c : std::string("Main")) (void)matcher.matchFastScreens(static_cast<uint8_t>(c));
  EXPECT_EQ(matcher.matchPosition(1), 5);
  (void)matcher.matchFastScreens('x');
  EXPECT_EQ(matcher.matchPosition(1), 1);
}

class FastScreensTest : public SessionTest {
 protected:
  FastScreens fastScreens{session};
};

std::string pairs(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "TRIGGER" + std::to_string(i) + "\r\nFASTSCN." + std::to_string(i) + "\r\n";
  return text;
}

struct LoadCase {
  const char* name;
  const char* contents;  // nullptr: no FASTSCN.DAT
  int count;
  const char* lastTrigger;
  const char* lastScreenFile;
};

TEST_F(FastScreensTest, Loading) {
  // The cases keep bare pointers into these strings, so both must live until the loop is done.
  const std::string thirtyOne = pairs(31);
  const std::string thirty = pairs(30);
  const LoadCase cases[] = {
      {"no list", nullptr, 0, "", ""},
      {"an empty list", "", 0, "", ""},
      {"more than 30 pairs stop at the 30th", thirtyOne.c_str(), 30, "TRIGGER30", "FASTSCN.30"},
      {"exactly 30 pairs", thirty.c_str(), 30, "TRIGGER30", "FASTSCN.30"},
      {"a trigger without a file name is dropped", "ONE\r\nFASTSCN.1\r\nTWO\r\n", 1, "ONE", "FASTSCN.1"},
      {"lines count up to 12 characters", "ABCDEFGHIJKLMNOP\nFASTSCN.1-and-more\n", 1, "ABCDEFGHIJKL", "FASTSCN.1-an"},
      {"lone line feeds and no last line end", "A\nF.1\nB\nF.2", 2, "B", "F.2"},
      {"a blank trigger loads but never triggers", "\r\nFASTSCN.1\r\n", 1, "", "FASTSCN.1"},
      {"Ctrl-Z ends the list", "ONE\r\nF.1\r\n\x1aTWO\r\nF.2\r\n", 1, "ONE", "F.1"},
  };
  for (const LoadCase& c : cases) {
    if (c.contents) {
      dir.write("FASTSCN.DAT", c.contents);
    } else {
      // The cases share one directory, so a list left there would be loaded; if there is none, the
      // failed removal changes nothing.
      std::remove(dir.file("FASTSCN.DAT").c_str());
    }
    // One object loads all the lists, so a load must replace the earlier table: the single pair
    // after the 30 must give a count of 1.
    fastScreens.loadFastScreens();
    const FastScreenTable& table = fastScreens.table();
    ASSERT_EQ(table.count, c.count) << c.name;
    // An empty table has no last entry, and count - 1 would turn into a huge index.
    if (c.count == 0) continue;
    EXPECT_EQ(table.entries[static_cast<size_t>(c.count - 1)].trigger, c.lastTrigger) << c.name;
    EXPECT_EQ(table.entries[static_cast<size_t>(c.count - 1)].screenFile, c.lastScreenFile) << c.name;
  }
}

TEST_F(FastScreensTest, AStoredScreenIsDrawnThroughItsOwnInterpreterAndTheKeyLeftForTheBoard) {
  dir.write("FASTSCN.DAT", "Main Menu\r\nFASTSCN.1\r\n");
  // Colours, a cursor move, a cursor-position query nobody answers and a sequence left open.
  dir.write("FASTSCN.1", "\x1b[2J\x1b[1;33mFILES\x1b[5;10HQ) Quit\x1b[6n\x1b[1");
  fastScreens.loadFastScreens();
  // The file's 1;33 changes the foreground alone, so 0x1F becomes 0x1E for FILES. Afterwards 0x1F
  // must be back, or the file's colours would leak into the board's text.
  screen().setTextAttr(0x1F);
  line->queue("what the board sent meanwhile");
  machine.advance(50 * kMillis);
  // Without text already received, the check below that it was dropped would prove nothing.
  ASSERT_FALSE(session.serial.receivedBlock().empty());
  // The key is set for a second later, before the call, because showFastScreen returns on a key
  // and one already waiting would keep the screen from being drawn.
  machine.typeAt(machine.nowMicros() + kSecond, Key{'q', 0});

  fastScreens.showFastScreen(1);

  EXPECT_EQ(row(2), "FILES");
  EXPECT_EQ(screen().attrAt(1, 2), 0x1E);
  // Cursor moves count from the window, which starts at screen row 2: row 5 of the file is row 6
  // here, and column 10 leaves nine spaces before the Q.
  EXPECT_EQ(row(6), "         Q) Quit");
  EXPECT_EQ(screen().textAttr(), 0x1F);
  EXPECT_TRUE(session.serial.receivedBlock().empty());
  EXPECT_EQ(line->sent, "");
  ASSERT_TRUE(machine.keyboard().keyPressed());
  EXPECT_EQ(machine.keyboard().readKey(), 'q');
}

TEST_F(FastScreensTest, AMissingScreenFileEndsTheProgramWithFileNotFound) {
  dir.write("FASTSCN.DAT", "Main Menu\r\nFASTSCN.7\r\n");
  fastScreens.loadFastScreens();
  // The lambda's 0 would come back if showFastScreen returned; 2 shows that it ended the program
  // instead.
  EXPECT_EQ(runGuarded(machine, [&] {
              fastScreens.showFastScreen(1);
              return 0;
            }),
            2);
  EXPECT_NE(machine.fatalReports().find("FASTSCN.7"), std::string::npos);
}

class FastScreenSettingsTest : public SessionTest {
 protected:
  bool changed = false;
  // The call returns when the screen is left or input runs out, so keys, clicks and timed checks
  // must be set up before it.
  void run() { editFastScreenSettings(session, changed); }
};

TEST_F(FastScreenSettingsTest, TheScreen) {
  session.settings.userId = "OLD ID";
  machine.typeKeys("x");
  run();
  // The menu clock runs in the same row, from column 68.
  EXPECT_EQ(screen().rowText(3, 1, 59), "                    Korvalin Plus FastScreens Configuration");
  EXPECT_EQ(row(7), "     1) FastScreens are Disabled");
  EXPECT_EQ(row(9), "     2) UserID for global scan is OLD ID");
  EXPECT_EQ(row(13), "     Choose one or [X] to exit --->");
  EXPECT_EQ(screen().attrAt(6, 7) & 0x0F, session.settings.color(ColorItem::setupOptionColor));
  EXPECT_EQ(screen().attrAt(25, 7) & 0x0F, session.settings.color(ColorItem::setupValueColor));
  EXPECT_EQ(screen().attrAt(6, 13) & 0x0F, 11);
  EXPECT_FALSE(changed);
}

struct SettingsCase {
  const char* keys;
  bool fastScreensOn;
  const char* userId;
  bool changed;
};

TEST_F(FastScreenSettingsTest, Choices) {
  // "11x" switches on and off again, and changed stays true though the value is back where it
  // began. In "2SYSOP\rx" the carriage return ends the id, so the x after it leaves the screen.
  const SettingsCase cases[] = {
      {"1X", true, "OLD", true},
      {"11x", false, "OLD", true},
      {"2SYSOP\rx", false, "SYSOP", true},
      {"2\rx", false, "", true},  // an empty line empties it
      {"9zX", false, "OLD", false},
      {"1", true, "OLD", true},  // the end of input leaves the screen
  };
  for (const SettingsCase& c : cases) {
    session.settings.fastScreensOn = false;
    session.settings.userId = "OLD";
    changed = false;
    machine.typeKeys(c.keys);
    run();
    EXPECT_EQ(session.settings.fastScreensOn, c.fastScreensOn) << c.keys;
    EXPECT_EQ(session.settings.userId, c.userId) << c.keys;
    EXPECT_EQ(changed, c.changed) << c.keys;
  }
}

TEST_F(FastScreenSettingsTest, TheUserIdIsTypedOverAnArrowAtColumnNineteenOfRowTen) {
  session.settings.userId = "OLD";
  const uint64_t now = machine.nowMicros();
  int looked = 0;
  machine.typeKeys("2");
  // Row ten of the window is screen row 11. This look, at half a second, falls between the 2 and
  // the typing at one second; the next, at 1.5 seconds, falls before the carriage return at two.
  machine.at(now + kSecond / 2, [&] {
    EXPECT_EQ(row(11).substr(18), "\x1a");
    EXPECT_EQ(screen().whereX(), 19);
    ++looked;
  });
  machine.typeTextAt(now + kSecond, "AB");
  machine.at(now + 3 * kSecond / 2, [&] {
    EXPECT_EQ(row(11).substr(18), "AB");
    EXPECT_EQ(screen().attrAt(19, 11) & 0x0F, session.settings.color(ColorItem::setupValueColor));
    ++looked;
  });
  machine.typeTextAt(now + 2 * kSecond, "\rX");
  run();
  EXPECT_EQ(looked, 2);
  EXPECT_EQ(session.settings.userId, "AB");
  EXPECT_EQ(row(9), "     2) UserID for global scan is AB");
}

TEST_F(FastScreenSettingsTest, MouseClicksChooseByRowPairs) {
  machine.setMouseAvailable(true);
  session.state.mousePresent = session.helpers.mouseReset();
  ASSERT_TRUE(session.state.mousePresent);
  // A click on screen row 8 (pixel row 7 * 8) gives "1"; one on row 21 leaves.
  const uint64_t now = machine.nowMicros();
  // Mouse rows are 8 pixels high and count from 0, so row 21 is 20 * 8 = 160. Option 1 stands on
  // row 7, yet a click on row 8 chooses it too, as rows answer in pairs.
  machine.at(now + 100 * kMillis, [&] { machine.moveMouse(0, 7 * 8, 1); });
  machine.at(now + 200 * kMillis, [&] { machine.moveMouse(0, 7 * 8, 0); });
  machine.at(now + 300 * kMillis, [&] { machine.moveMouse(0, 20 * 8, 1); });
  machine.at(now + 400 * kMillis, [&] { machine.moveMouse(0, 20 * 8, 0); });
  run();
  EXPECT_TRUE(session.settings.fastScreensOn);
  EXPECT_TRUE(changed);
  // The press at 300 ms must not leave the screen yet; the release at 400 ms does.
  EXPECT_GE(machine.nowMicros(), now + 400 * kMillis);
}

}  // namespace
}  // namespace korv::testing
