// The colour screen on a stand-in session.
#include <functional>

#include "setup/tests/setup_fixture.h"

namespace korv::testing {
namespace {

using ColorsTest = SetupTest;

TEST_F(ColorsTest, DrawsTheSamplesAndEachSettingInItsColour) {
  session.settings.blankerSeconds = 60;
  VideoMemory shown{};
  snapshot(shown);
  keys("0");
  SetupRun run;
  editColors(session, run);
  EXPECT_FALSE(run.settingsChanged);
  // Window row r is screen row r + 1, column c screen column c + 1.
  EXPECT_EQ(rowOf(shown, 3).substr(24, 33), "Korvalin Plus Color Configuration");
  EXPECT_EQ(rowOf(shown, 4), std::string(20, ' ') + "[0] to Exit to setup menu.");
  EXPECT_EQ(rowOf(shown, 5), " Color 1" + std::string(12, ' ') + "1> Status Bar Background");
  EXPECT_EQ(rowOf(shown, 19), " Color 15");
  EXPECT_EQ(attrOf(shown, 2, 5), 0x01);
  EXPECT_EQ(attrOf(shown, 2, 17), 0x0D);
  // Item 1 (a background) in white on its own colour, item 3 in its own colour.
  EXPECT_EQ(attrOf(shown, 21, 5), 0x1F);
  EXPECT_EQ(rowOf(shown, 7).substr(20), "3> Clocks");
  EXPECT_EQ(attrOf(shown, 21, 7), 11);
  EXPECT_EQ(attrOf(shown, 21, 9), 0x5F);  // item 5 on magenta
  EXPECT_EQ(rowOf(shown, 15).substr(20), "11> Screen Blanker Timeout: 60 seconds.");
  EXPECT_EQ(rowOf(shown, 22), "      Change which (1-12, 0 to quit)?:");
}

struct ColorCase {
  const char* name;
  const char* keys;  // "0" to leave follows
  std::function<bool(const Settings&)> holds;
};

TEST_F(ColorsTest, ChoicesAndTheirReductions) {
  const ColorCase cases[] = {
      {"a background of 14 is 6", "1\r" "14",
       [](const Settings& s) { return s.color(ColorItem::statusBarBackground) == 6; }},
      {"a background of 16 is 8", "1\r" "16",
       [](const Settings& s) { return s.color(ColorItem::statusBarBackground) == 8; }},
      {"a foreground of 16 stays 16", "6" "16",
       [](const Settings& s) { return s.color(ColorItem::messageForeground) == 16; }},
      {"17 is out of range", "6" "17",
       [](const Settings& s) { return s.color(ColorItem::messageForeground) == 14; }},
      {"a letter for the colour keeps it", "3" "x",
       [](const Settings& s) { return s.color(ColorItem::clockColor) == 11; }},
      {"12 changes nothing", "12", [](const Settings& s) { return s == newConfigSettings(1); }},
      {"a letter changes nothing", "x", [](const Settings& s) { return s == newConfigSettings(1); }},
      {"blanker", "11" "30\r", [](const Settings& s) { return s.blankerSeconds == 30; }},
      {"blank lines are passed over", "11" "\r  \r45\r", [](const Settings& s) { return s.blankerSeconds == 45; }},
      {"0 turns the blanker off", "11" "0\r", [](const Settings& s) { return s.blankerSeconds == 0; }},
      {"not a number keeps the old time-out", "11" "soon\r", [](const Settings& s) { return s.blankerSeconds == 90; }},
      {"nor does a negative one", "11" "-5\r", [](const Settings& s) { return s.blankerSeconds == 90; }},
  };
  for (const ColorCase& c : cases) {
    TempDir caseDir;
    SimMachine m(caseDir.path());
    StandInSession s(m);
    s.settings = newConfigSettings(1);
    if (std::string_view(c.keys).starts_with("11")) s.settings.blankerSeconds = 90;
    m.typeKeys(c.keys);
    m.typeKeys("0");
    SetupRun run;
    editColors(s, run);
    EXPECT_TRUE(c.holds(s.settings)) << c.name;
    // Every choice but 0 counts as an edit, even one that changes nothing.
    EXPECT_TRUE(run.settingsChanged) << c.name;
  }
}

TEST_F(ColorsTest, AClickChoosesTheItemThenTheSampleOnItsRow) {
  // Item 3 on window row 6, the sample of colour 12 on window row 15: screen rows 6 and 15 from 0.
  click(6);
  click(15);
  keys("0");
  SetupRun run;
  editColors(session, run);
  EXPECT_EQ(session.settings.color(ColorItem::clockColor), 12);
  EXPECT_TRUE(run.settingsChanged);
}

}  // namespace
}  // namespace korv::testing
