// The viewing tools, the help and the pull-down menu on their hot keys in the whole terminal: what
// the user sees while each runs, and what is left when it is done.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "core/tests/terminal_fixture.h"

namespace korv::testing {
namespace {

constexpr Key kEscape{27, 0};

class FeaturesTest : public TerminalTest {
 protected:
  // Runs one keyboard step for `key` while `script` plays keys and looks at the screen: each entry
  // runs at its second (from 1), and an entry's text, when not empty, is typed then.
  struct Step {
    std::string text;
    std::function<void()> look;
  };
  void during(Key key, const std::vector<Step>& script) {
    const uint64_t start = machine.nowMicros();
    for (size_t i = 0; i < script.size(); ++i) {
      const uint64_t at = start + (i + 1) * kSecond;
      if (script[i].look) machine.at(at, script[i].look);
      if (!script[i].text.empty()) machine.typeTextAt(at + kMillis, script[i].text);
    }
    press(key);
  }
};

TEST_F(FeaturesTest, TheTogglesBoxFlipsEachSwitchWithoutAMessage) {
  const std::map<char, std::function<bool(Terminal&)>> switches = {
      {'H', [](Terminal& t) { return t.state.chatMode; }},
      {'O', [](Terminal& t) { return t.settings.scriptsOn; }},
      {'F', [](Terminal& t) { return t.settings.fastScreensOn; }},
      {'D', [](Terminal& t) { return t.state.decodeAsciiOn; }},
      {'W', [](Terminal& t) { return t.state.writeAsciiOn; }},
      {'A', [](Terminal& t) { return t.settings.autoUpload; }},
      {'N', [](Terminal& t) { return t.state.quietMode; }},
      {'S', [](Terminal& t) { return t.state.statusBarOn; }},
      {'R', [](Terminal& t) { return t.state.rainbowOn; }},
      {'M', [](Terminal& t) { return t.state.musicOn; }},
      {'Q', [](Terminal& t) { return t.state.quoteReverseOn; }},
  };
  for (const auto& [letter, value] : switches) {
    start();
    screen().gotoXY(5, 7);
    const bool before = value(*terminal);
    // The box opened by its letter leaves the bar open after the entry; Escape closes it.
    machine.typeKey(extended(scan::kF10));
    machine.typeKeys(std::string("t") + letter);
    machine.typeKey(kEscape);
    terminal->hotkeys.keyboardStep();
    EXPECT_NE(value(*terminal), before) << letter;
    EXPECT_EQ(row(1), "") << letter;  // no message, and the bar is gone
    EXPECT_FALSE(machine.keyboard().keyPressed()) << letter;
    const bool statusBar = letter == 'S' ? !before : true;
    EXPECT_EQ(screen().window().top, statusBar ? 2 : 1) << letter;
    if (statusBar) {
      EXPECT_EQ(screen().whereX() * 100 + screen().whereY(), 507) << letter;
    }
  }
}

TEST_F(FeaturesTest, ExitToDosEndsTheProgramFromTheMenu) {
  machine.typeKey(extended(scan::kF10));
  machine.typeKeys("fX");
  machine.typeKeys("zzz");  // would go to the remote if the program went on
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(line->sent.find("zzz"), std::string::npos);
  EXPECT_TRUE(machine.keyboard().keyPressed());
}

TEST_F(FeaturesTest, HomeShowsTheHelpAndAKeywordsText) {
  machine.setSuiteDirectory(KORV_BIN);
  start();
  feed("terminal text");
  std::string help, found;
  during(extended(scan::kHome), {{"", [&] { help = screen().rowText(1) + screen().rowText(25); }},
                                 {"", [&] { machine.typeKey(extended(scan::kHome)); }},
                                 {"scrollback\r", {}},
                                 {"", [&] { found = screen().rowText(4) + screen().rowText(5); }},
                                 {"x", {}}});
  EXPECT_NE(help.find("Hot Keys"), std::string::npos) << help;
  EXPECT_NE(help.find("Thank you"), std::string::npos) << help;
  EXPECT_NE(found.find("End shows the last 400 rows"), std::string::npos) << found;
  EXPECT_EQ(row(2), "terminal text");
}

TEST_F(FeaturesTest, EndShowsTheScrollbackAndGivesTheScreenBack) {
  start();
  feed("first line\r\nsecond line\r\nnow");
  std::string opened, down;
  during(extended(scan::kEnd), {{"", [&] { opened = row(24) + "|" + row(1); }},
                                {"P", {}},
                                {"", [&] { down = row(23) + "|" + row(24); }},
                                {"\x1b", {}}});
  // The view opens with the second-newest stored line at the bottom; a Down brings the newest in.
  EXPECT_EQ(opened.substr(0, opened.find('|')), "first line");
  EXPECT_NE(opened.find("Korvalin Plus Scrollback"), std::string::npos);
  EXPECT_EQ(down, "first line|second line");
  EXPECT_EQ(row(4), "now");
  EXPECT_EQ(screen().window().top, 2);
}

TEST_F(FeaturesTest, ViewDumpAndPrintOnTheirKeys) {
  start();
  dir.write("NOTE.TXT", "\x1b[1;33mhello viewer\r\n");
  feed("board");
  std::string viewed;
  during(alt('V'), {{"note.txt\r", {}}, {"", [&] { viewed = row(2) + "|" + row(3); }}, {"\r", {}}});
  EXPECT_EQ(viewed, "hello viewer|Please press enter to return to terminal mode.");
  EXPECT_EQ(row(2), "board");
  EXPECT_EQ(screen().textAttr(), 0x07);

  during(alt('L'), {{"dump.txt\r", {}}});
  const std::string dump = dir.read("dump.txt");
  ASSERT_EQ(dump.size(), 2000u);
  EXPECT_EQ(dump.substr(80, 5), "board");

  during(alt('P'), {{"note.txt\r", {}}});
  EXPECT_EQ(machine.printer().output, "\x1b[1;33mhello viewer\r\n");
}

}  // namespace
}  // namespace korv::testing
