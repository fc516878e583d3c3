// The translate-table editor on a stand-in session.
#include "setup/tests/setup_fixture.h"
#include "setup/translate_table.h"

namespace korv::testing {
namespace {

using TranslateTableTest = SetupTest;

// Snapshots alternate with the paging keys, each on its own timeline step, so every copy shows the
// page that the key before it selected.
TEST_F(TranslateTableTest, DrawsBothPagesAndSwitchesWithPgDnAndPgUp) {
  // One entry that differs from its own number, so that row 14 proves the stored value is drawn
  // and not the number twice.
  session.settings.translateTable[65] = 97;
  VideoMemory first{}, second{}, back{};
  snapshot(first);
  key(Key{0, scan::kPgDn});
  snapshot(second);
  key(Key{0, scan::kPgUp});
  snapshot(back);
  // The Enter is needed: a lone 0 could still be the start of a longer number.
  keys("0\r");
  SetupRun run;
  editTranslateTable(session, run);
  EXPECT_FALSE(run.settingsChanged);
  EXPECT_EQ(rowOf(first, 3).substr(21, 38), "Korvalin Translate Table Configuration");
  // Window row 5 is screen row 6; eight entries of nine columns after six blanks fill the 78.
  EXPECT_EQ(rowOf(first, 6), "         1:  1    2:  2    3:  3    4:  4    5:  5    6:  6    7:  7    8:  8");
  // Entry 65 opens the ninth row of eight, since (65 - 1) / 8 = 8, and 6 + 8 = 14.
  EXPECT_EQ(rowOf(first, 14), "        65: 97   66: 66   67: 67   68: 68   69: 69   70: 70   71: 71   72: 72");
  EXPECT_EQ(rowOf(first, 21).substr(0, 11), "       121:");
  EXPECT_EQ(rowOf(first, 23), " Page Down for more.Number to change (0 to exit):");
  EXPECT_EQ(attrOf(first, 8, 6), session.settings.color(ColorItem::setupOptionColor));
  EXPECT_EQ(attrOf(first, 13, 6), session.settings.color(ColorItem::setupValueColor));
  // Page 2 starts with 128, which has no blanks before it.
  EXPECT_EQ(rowOf(second, 6), " 128:128        129:129  130:130  131:131  132:132  133:133  134:134  135:135");
  EXPECT_EQ(rowOf(second, 23).substr(0, 18), " Page Up for more.");
  EXPECT_EQ(rowOf(back, 6), rowOf(first, 6));
}

// The keys typed into the editor, and the table entry to look at afterwards with the value it must
// hold.
struct ValueCase {
  const char* name;
  const char* keys;
  int entry;
  uint8_t value;
  bool leaves;  // the editor closed on the value itself
};

TEST_F(TranslateTableTest, ValueRules) {
  const ValueCase cases[] = {
      {"a value", "65\r97\r", 65, 97, false},
      {"three digits end the number", "065" "097", 65, 97, false},
      {"Enter restores identity", "200" "\r", 200, 200, false},
      {"a letter restores identity", "7\rx", 7, 7, false},
      {"300 stores 44", "5\r300", 5, 44, false},
      {"0 stores 0 and leaves", "65\r0\r", 65, 0, true},
      {"256 is 0 too", "66\r256", 66, 0, true},
      {"an entry above 255 redraws", "256" "1\r" "9\r", 1, 9, false},
  };
  for (const ValueCase& c : cases) {
    TempDir caseDir;
    SimMachine m(caseDir.path());
    StandInSession s(m);
    s.settings = newConfigSettings(1);
    // Entries 200 and 7 start away from identity; otherwise the two cases that restore it would
    // pass even if nothing were stored.
    s.settings.translateTable[200] = 1;
    s.settings.translateTable[7] = 1;
    m.typeKeys(c.keys);
    // A stored 0 has already closed the editor, so a further 0 would stay unread and fail the
    // keyboard check below.
    if (!c.leaves) m.typeKeys("0\r");
    SetupRun run;
    editTranslateTable(s, run);
    EXPECT_EQ(s.settings.translateTable[static_cast<size_t>(c.entry)], c.value) << c.name;
    EXPECT_TRUE(run.settingsChanged) << c.name;
    // No key may be left over: this shows that a number ends exactly at its third digit or at the
    // key that stops it.
    EXPECT_EQ(m.keyboard().waiting(), 0u) << c.name;
  }
}

// Entry d is left at its default, which maps the character to itself.
TEST(TranslateReceived, EntryReplacesItsCharacterAndZeroLeavesIt) {
  Settings s = newConfigSettings(1);
  s.translateTable['a'] = 'b';
  s.translateTable['c'] = 0;
  EXPECT_EQ(translateReceived(s, 'a'), 'b');
  EXPECT_EQ(translateReceived(s, 'c'), 'c');
  EXPECT_EQ(translateReceived(s, 'd'), 'd');
}

}  // namespace
}  // namespace korv::testing
