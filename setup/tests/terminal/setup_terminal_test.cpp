// The setup wired into the whole terminal: Alt-S and the status line, option /M and the stored
// file, the translate table on the received text.
#include "core/tests/terminal_fixture.h"

namespace korv::testing {
namespace {

class SetupTerminalTest : public TerminalTest {
 protected:
  // SCRIPTS.CFG with everything but line `n` as in `original`.
  static std::string withLine(const std::string& original, int n, const std::string& text) {
    size_t at = 0;
    for (int i = 1; i < n; ++i) at = original.find("\r\n", at) + 2;
    return original.substr(0, at) + text + original.substr(original.find("\r\n", at));
  }
};

TEST_F(SetupTerminalTest, AltSChangesTheBitRateOnTheStatusLineAndInTheFile) {
  start();
  nextSecond();
  EXPECT_EQ(row(1).substr(16, 15), "COM 1  2400 N81");
  machine.typeKey(alt('S'));
  machine.typeKeys("c" "1\r" "9600\r" "0" "x" "y");
  terminal->hotkeys.keyboardStep();
  nextSecond();
  EXPECT_EQ(row(1).substr(16, 15), "COM 1  9600 N81");
  EXPECT_EQ(terminal->settings.baudRate, 9600);
  EXPECT_EQ(line->format.bitRate(), 9600u);
  Settings expected = newConfigSettings(1);
  expected.ansiOn = expected.fcolorOn = expected.avatarOn = false;
  expected.modemInit = "ATZ";
  expected.baudRate = 9600;
  EXPECT_EQ(dir.read(kSettingsFileName), formatSettings(expected));
}

TEST_F(SetupTerminalTest, AltGTogglesAnEmulationForTheTextThatFollows) {
  start();
  machine.typeKey(alt('G'));
  machine.typeKeys("1\r" "0" "n");
  terminal->hotkeys.keyboardStep();
  EXPECT_TRUE(terminal->settings.ansiOn);
  feed("\x1b[2Jok");
  EXPECT_EQ(row(2), "ok");
}

// Avatar is a receive step: switched on here, its commands must act on the text's fast path too.
TEST_F(SetupTerminalTest, AltGTurningAvatarOnReachesTheReceiveSteps) {
  start();
  machine.typeKey(alt('G'));
  machine.typeKeys("3\r" "0" "n");
  terminal->hotkeys.keyboardStep();
  ASSERT_TRUE(terminal->settings.avatarOn);
  feed("\x16\x01\x1e" "ok");  // Ctrl-V Ctrl-A: the attribute, then text in it
  EXPECT_EQ(row(2), "ok");
  EXPECT_EQ(machine.screen().attrAt(1, 2), 0x1e);
}

struct OptionCase {
  const char* name;
  const char* keys;
  std::function<std::string(const std::string&)> expected;  // the file afterwards, from the one before
};

TEST_F(SetupTerminalTest, OptionMWritesOnlyWhatWasChangedThroughIt) {
  // A stored file whose values all differ from the built-in ones /M shows.
  writeSettings([](Settings& s) {
    s.baudRate = 19200;
    s.comPort = 2;
    s.macros[0] = "hello";
    s.colors[7] = 3;
  });
  const std::string stored = dir.read(kSettingsFileName);
  const OptionCase cases[] = {
      {"nothing changed writes nothing", "x", [](const std::string& s) { return s; }},
      {"an answer of N writes nothing", "c" "1\r" "9600\r" "0" "x" "n", [](const std::string& s) { return s; }},
      {"the bit rate alone", "c" "1\r" "9600\r" "0" "x" "y",
       [](const std::string& s) { return withLine(s, 73, "9600"); }},
      {"a typed value equal to the built-in one is no change", "c" "1\r" "2400\r" "0" "x" "y",
       [](const std::string& s) { return s; }},
      {"one translate entry", "t" "65\r" "97\r" "0\r" "x" "y",
       [](const std::string& s) { return withLine(s, 155, "97"); }},
  };
  for (const OptionCase& c : cases) {
    dir.write(kSettingsFileName, stored);
    machine.typeKeys(c.keys);
    EXPECT_EQ(runProgram({"/M"}), 0) << c.name;
    EXPECT_EQ(dir.read(kSettingsFileName), c.expected(stored)) << c.name;
  }
}

TEST_F(SetupTerminalTest, OptionMWithoutAFileWritesTheEditedValuesAndADamagedFileIsKept) {
  machine.typeKeys("c" "9" "0" "x" "y");
  machine.setArguments({"/M"});
  terminal = std::make_unique<Terminal>(machine);
  EXPECT_EQ(runGuarded(machine, [this] { return terminal->run(); }), 0);
  Settings expected;
  expected.autoUpload = true;
  EXPECT_EQ(dir.read(kSettingsFileName), formatSettings(expected));

  const std::string damaged = withLine(formatSettings(expected), 80, "seven");
  dir.write(kSettingsFileName, damaged);
  machine.typeKeys("c" "9" "0" "x" "y");
  EXPECT_EQ(runProgram({"/M"}), 0);
  // Its message is shown as a failed save's is.
  EXPECT_EQ(dir.read(kSettingsFileName), damaged);
}

TEST_F(SetupTerminalTest, TheTranslateTableAppliesToReceivedTextWhileItIsOn) {
  writeSettings([](Settings& s) {
    s.translateTable['a'] = 'b';
    s.translateTable['z'] = 0;
  });
  start();
  auto receive = [this](std::string_view text) {
    line->queue(std::string(text));
    machine.advance(10 * kMillis);
    while (terminal->mainLoopPass()) {
    }
  };
  receive("abz ");
  EXPECT_EQ(row(2), "abz");
  terminal->settings.translateOn = true;
  receive("abz");
  // An entry of 0 leaves its character alone.
  EXPECT_EQ(row(2), "abz bbz");
  // Typed characters go out as typed.
  press("a");
  EXPECT_EQ(line->sent, "a");
}

}  // namespace
}  // namespace korv::testing
