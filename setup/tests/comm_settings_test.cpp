// The communications screen and the choice reader on a stand-in session.
#include <functional>

#include "setup/menu_choice.h"
#include "setup/tests/setup_fixture.h"

namespace korv::testing {
namespace {

using CommSettingsTest = SetupTest;

// The fixture's timeline gives each scripted action its own step, 100 ms apart, and the actions
// run only once the editor waits. The snapshot is therefore taken of the finished drawing, before
// the 0 that closes the screen.
TEST_F(CommSettingsTest, DrawsEachItemWithItsLabelAndValueColours) {
  Settings& s = session.settings;
  // Label and value get different colours, so a mix-up of the two shows. The checks below mask
  // with 0x0F and so compare the foreground alone.
  s.color(ColorItem::setupOptionColor) = 3;
  s.color(ColorItem::setupValueColor) = 10;
  s.parity = Parity::Space;
  s.downloadDir = "C:\\DL\\";
  VideoMemory shown{};
  // This must be scheduled before the 0: scheduled after it, the copy would be due only when the
  // editor had already been told to leave.
  snapshot(shown);
  keys("0");
  SetupRun run;
  editCommSettings(session, run);
  // Window rows 4 to 15 are screen rows 5 to 16, one column in from the frame.
  const char* rows[] = {"1) Current baud rate: 2400",
                        "2) Current Communications port: 1",
                        "3) Current Parity: Space",
                        "4) Current Stop Bits: 1",
                        "5) Current Modem Init string: ATZ&C1&D2",
                        "6) Current Download directory: C:\\DL\\",
                        "7) Current Upload directory:",
                        "8) Modem Dialing Prefix: ATDT",
                        "9) AutoUpload Default: ON",
                        "10) Attention beep tone (Hz): 1200",
                        "11) Dialing timeout (seconds): 35",
                        "12) Log filename: (Currently disabled)"};
  // The leading blank is screen column 1, outside the window. rowOf cuts trailing blanks, which is
  // why the empty upload directory leaves nothing after its colon. A failure prints the item
  // number, i + 1.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(rowOf(shown, i + 5), std::string(" ") + rows[i]) << i + 1;
  EXPECT_EQ(attrOf(shown, 2, 5) & 0x0F, 3);   // the label
  EXPECT_EQ(attrOf(shown, 24, 5) & 0x0F, 10);  // the value at column 23 of the window
  EXPECT_EQ(rowOf(shown, 20), " Change which (0 to quit)?");
  EXPECT_EQ(attrOf(shown, 2, 20) & 0x0F, 11);
  EXPECT_FALSE(run.settingsChanged);
}

// One edit of one item: the keys that make it, and what must be true of the settings and of the
// run's two flags afterwards.
struct ItemCase {
  const char* name;
  const char* keys;  // after the choice prompt; "0" to leave follows
  // A predicate rather than a value, because the cases look at fields of different types. It sees
  // the settings after the editor has returned.
  std::function<bool(const Settings&)> holds;
  // Expected settingsChanged and portSettingsChanged. In the table the bit rate, port, parity and
  // stop bits set both when they mark a change, while the other items set the first alone.
  bool changed, portChanged;
};

// Choice 1 needs an Enter because 10 to 13 begin with the same digit; the other single digits act
// at once, and two digits need no Enter. Numbers are kept as 16 bits: $2580 is 2*4096 + 5*256 +
// 8*16 = 9600, and -1 becomes 65535. The flags do not simply compare old with new: choosing the
// same stop bits marks a change, while retyping the same modem string does not.
TEST_F(CommSettingsTest, EachItemFollowsItsInputRules) {
  const ItemCase cases[] = {
      {"bit rate", "1\r" "9600\r", [](const Settings& s) { return s.baudRate == 9600; }, true, true},
      {"letters store 0 and mark nothing", "1\r" "abc\r", [](const Settings& s) { return s.baudRate == 0; }, false,
       false},
      {"an empty line keeps the value", "1\r" "\r", [](const Settings& s) { return s.baudRate == 2400; }, false, false},
      {"hexadecimal", "1\r" "$2580\r", [](const Settings& s) { return s.baudRate == 9600; }, true, true},
      {"low 16 bits", "1\r" "  -1\r", [](const Settings& s) { return s.baudRate == 65535; }, true, true},
      {"port", "2" "3\r", [](const Settings& s) { return s.comPort == 3; }, true, true},
      {"parity O", "3" "o", [](const Settings& s) { return s.parity == Parity::Odd; }, true, true},
      {"parity M", "3" "M", [](const Settings& s) { return s.parity == Parity::Mark; }, true, true},
      {"any other parity key still marks", "3" "x", [](const Settings& s) { return s.parity == Parity::None; },
       true, true},
      {"two stop bits", "4" "2", [](const Settings& s) { return s.stopBits == StopBits::Two; }, true, true},
      {"one stop bit marks even unchanged", "4" "1", [](const Settings& s) { return s.stopBits == StopBits::One; },
       true, true},
      {"other keys wait, 0 leaves it", "4" "x90", [](const Settings& s) { return s.stopBits == StopBits::One; },
       false, false},
      {"modem init", "5" "ATX\r", [](const Settings& s) { return s.modemInit == "ATX"; }, true, false},
      {"the same modem init marks nothing", "5" "ATZ&C1&D2\r",
       [](const Settings& s) { return s.modemInit == "ATZ&C1&D2"; }, false, false},
      {"a Ctrl-Z and other controls are refused", "5" "AT\x1A" "Z\x01\t\r",
       [](const Settings& s) { return s.modemInit == "ATZ"; }, true, false},
      {"download directory gets its backslash", "6" "C:\\DL\r",
       [](const Settings& s) { return s.downloadDir == "C:\\DL\\"; }, true, false},
      {"a backslash typed stays alone", "6" "C:\\DL\\\r",
       [](const Settings& s) { return s.downloadDir == "C:\\DL\\"; }, true, false},
      {"upload directory", "7" "UP\r", [](const Settings& s) { return s.uploadDir == "UP\\"; }, true, false},
      {"dial prefix", "8" "ATDP\r", [](const Settings& s) { return s.dialPrefix == "ATDP"; }, true, false},
      {"AutoUpload toggles", "9", [](const Settings& s) { return !s.autoUpload; }, true, false},
      {"beep tone", "10" "800\r", [](const Settings& s) { return s.beepToneHz == 800; }, true, false},
      {"dial time-out", "11" "45\r", [](const Settings& s) { return s.dialTimeoutSeconds == 45; }, true, false},
      {"log name", "12" "K.LOG\r", [](const Settings& s) { return s.logFileName == "K.LOG"; }, true, false},
      {"a choice without an item redraws", "13" "x", [](const Settings& s) { return s == newConfigSettings(1); },
       false, false},
  };
  for (const ItemCase& c : cases) {
    // Each case gets its own directory, machine and session, so no setting or unread key carries
    // over to the next. Locals are destroyed in reverse order: the session goes before the machine
    // it was built on, and the machine before its directory.
    TempDir caseDir;
    SimMachine m(caseDir.path());
    StandInSession s(m);
    s.settings = newConfigSettings(1);
    m.typeKeys(c.keys);
    // The closing 0 answers the choice prompt that comes back after the item; without it the
    // editor would go on waiting for a choice.
    m.typeKeys("0");
    SetupRun run;
    editCommSettings(s, run);
    // These are EXPECT checks, so a failing case is reported by its name and the remaining ones
    // still run.
    EXPECT_TRUE(c.holds(s.settings)) << c.name;
    EXPECT_EQ(run.settingsChanged, c.changed) << c.name;
    EXPECT_EQ(run.portSettingsChanged, c.portChanged) << c.name;
  }
}

// Item n stands on window row n + 3, which is also its screen row counted from 0. The items thus
// cover rows 4 to 15, and 2 and 18 fall just outside on either side.
TEST_F(CommSettingsTest, AClickChoosesTheItemOnItsRowAndARowWithoutOneDoesNothing) {
  // Item 9 is on window row 12: screen row 12 counted from 0.
  click(12);
  click(2);   // the title rows: no item
  click(18);  // below the items
  keys("0");
  SetupRun run;
  editCommSettings(session, run);
  EXPECT_FALSE(session.settings.autoUpload);
  // Comparing the whole settings shows that the two stray clicks changed no other item either.
  Settings expected = newConfigSettings(1);
  expected.autoUpload = false;
  EXPECT_EQ(session.settings, expected);
}

// One call of readMenuChoice: the keys waiting for it, whether a second digit may follow, the
// number it must return, and the text left on the row with trailing blanks cut.
struct ChoiceCase {
  const char* keys;
  bool twoDigits;
  uint16_t choice;
  const char* echoed;
};

// With two digits allowed, a 5 returns at once and only a 1 waits for another key. That key joins
// the number if it is a digit; otherwise the choice stays 1, though an x is still echoed. A first
// key that is no digit gives kNoMenuChoice and leaves no echo.
TEST_F(CommSettingsTest, ReadMenuChoice) {
  const ChoiceCase cases[] = {
      {"5", true, 5, "5"},
      {"1\b" "3", true, 3, "3"},  // Backspace after the 1 erases it and starts again
      {"12", true, 12, "12"},
      {"1\r", true, 1, "1"},      // the Enter is echoed too: back to column 1
      {"19", true, 19, "19"},
      {"1x", true, 1, "1x"},
      {"1", false, 1, "1"},
      {"x", true, kNoMenuChoice, ""},
      {"\b" "4", true, 4, "4"},   // a first Backspace starts again too
  };
  for (const ChoiceCase& c : cases) {
    TempDir caseDir;
    SimMachine m(caseDir.path());
    StandInSession s(m);
    // The echo starts at the cursor, so putting it in the first column lets the row be compared
    // from its beginning.
    m.screen().gotoXY(1, 1);
    m.typeKeys(c.keys);
    EXPECT_EQ(readMenuChoice(s, c.twoDigits), c.choice) << c.keys;
    std::string row = m.screen().rowText(1);
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is the
    // empty string that the x case expects.
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.echoed) << c.keys;
  }
  // An extended key counts as its scan code: Alt-N's is the digit 1.
  TempDir caseDir;
  SimMachine m(caseDir.path());
  StandInSession s(m);
  // The character is 0, so the digit can come only from the scan code, 0x31, which is also the
  // ASCII code of 1.
  m.typeKey(Key{0, scan::altLetter('N')});
  EXPECT_EQ(readMenuChoice(s, false), 1);
}

}  // namespace
}  // namespace korv::testing
