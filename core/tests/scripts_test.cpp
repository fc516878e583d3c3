// Macros, script files and online scripts through the whole terminal: keys and remote bytes in,
// what goes out on the line and onto the screen checked.
#include <gtest/gtest.h>

#include "core/tests/terminal_fixture.h"

namespace korv::testing {
namespace {

class ScriptsTest : public TerminalTest {
 protected:
  void startWith(const std::function<void(Settings&)>& adjust) {
    writeSettings(adjust);
    start();
  }
  // Alt-F with the script's name typed at the prompt: the script runs to its end.
  void runScript(std::string_view name) {
    machine.typeKey(alt('F'));
    machine.typeKeys(std::string(name) + "\r");
    terminal->hotkeys.keyboardStep();
  }
  // The main loop until the ring is empty.
  void receive(std::string_view bytes) {
    line->queue(bytes);
    machine.poll();
    while (terminal->mainLoopPass()) {
    }
  }
  void remoteAt(uint64_t micros, std::string text) {
    machine.at(micros, [this, text] { line->queue(text); });
  }
};

TEST_F(ScriptsTest, MacroKeysSendOrShowTheirTexts) {
  struct Case {
    int macro;  // 1 to 10; Alt-0 is the tenth
    std::string text;
    std::string sent;
    std::string shown;  // on row 2
  };
  const std::vector<Case> cases = {
      {1, "ATDT^M", "ATDT\r", ""},
      {10, "hi^[x~9y^", "hi\x1bxy", ""},
      {3, "%Hello", "", "Hello"},
      {4, "", "", ""},
  };
  for (const Case& c : cases) {
    startWith([&](Settings& s) { s.macros[static_cast<size_t>(c.macro - 1)] = c.text; });
    terminal->state.chatkillOn = true;
    press(extended(static_cast<uint8_t>(scan::kAlt1 + c.macro - 1)));
    EXPECT_EQ(line->sent, c.sent) << c.text;
    EXPECT_EQ(row(2), c.shown) << c.text;
    EXPECT_EQ(terminal->state.chatkillOn, c.text.empty()) << c.text;
  }
}

// No trigger is configured, so the matcher is no pipeline step: "~d" still sends the words the
// board sent last, worked out from the receive ring when the macro runs.
TEST_F(ScriptsTest, MacroWordsAreTheLastReceivedWithoutAnyTrigger) {
  startWith([](Settings& s) {
    s.macros[0] = "~3 ~5^M";
    s.ansiOn = true;
  });
  ASSERT_TRUE(terminal->features.scripts.matcher.idle());
  receive("Welcome, \x1b[1mnew\x1b[0m user!\r\n");
  EXPECT_EQ(row(2), "Welcome, new user!");
  press(extended(scan::kAlt1));
  EXPECT_EQ(line->sent, "USER \r");  // CR and LF shifted two empty words in last
}

TEST_F(ScriptsTest, ScriptFileWaitsForTextThenSends) {
  startWith({});
  dir.write("LOGIN.SCR", "WAIT ogin:\r\nSEND myname^M\r\nWAIT word:\r\nSEND secret^M\r\n");
  remoteAt(3 * kSecond, "ogi login:");
  remoteAt(5 * kSecond, "Password:");
  line->onTransmit = [this](uint8_t c) {
    if (c == '\r' && machine.nowMicros() < 5 * kSecond) {
      EXPECT_EQ(line->sent, "myname\r");
    }
  };
  runScript("login");
  EXPECT_EQ(line->sent, "myname\rsecret\r");
  EXPECT_EQ(row(2), "ogi login:Password:");  // received text shown as plain characters
}

// The ways out of a wait whose text never comes, and the bound on scripts that run themselves.
TEST_F(ScriptsTest, WaysOutOfAScript) {
  struct Case {
    const char* name;
    std::string script;
    std::function<void()> meanwhile;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"Esc ends the script after the line", "WAIT never\r\nSEND after^M\r\n",
       [this] { machine.typeAt(4 * kSecond, Key{27, 1}); }, "\x1b"},
      {"carrier loss ends the wait", "WAIT never\r\nSEND after^M\r\n",
       [this] {
         line->lines.dcd = true;
         machine.at(4 * kSecond, [this] { line->lines.dcd = false; });
       },
       ""},
      {"input ended and the board quiet", "WAIT never\r\nSEND after^M\r\n", [] {}, ""},
      {"nesting is bounded", "SEND x\r\nSEND &S\r\nSEND y\r\n", [] {},
       std::string(ScriptRunner::kMaxScriptDepth, 'x') + std::string(ScriptRunner::kMaxScriptDepth, 'y')},
  };
  for (const Case& c : cases) {
    startWith({});
    dir.write("S.SCR", c.script);
    c.meanwhile();
    machine.speaker().recordEvents = true;
    runScript("S");
    EXPECT_EQ(line->sent, c.sent) << c.name;
    EXPECT_EQ(terminal->features.scripts.runner.depth(), 0) << c.name;
  }
}

// A response runs at its boundary, once: the words are not processed again until the
// once-a-second refresh clears scriptFired.
TEST_F(ScriptsTest, OnlineScriptAnswersOncePerBoundary) {
  startWith([](Settings& s) {
    s.autoUpload = false;
    s.scriptsOn = true;
    s.onlineScripts[1].triggerWords = {"", "", "", "", "CONTINUE"};
    s.onlineScripts[1].response = "y^M";
  });
  ASSERT_FALSE(terminal->features.scripts.matcher.idle());
  receive("Press continue: or continue: ");
  EXPECT_EQ(line->sent, "y\r");
  // Meanwhile the current word grew across the boundaries; the first boundary after the
  // refresh shifts it in, and the next "continue" is a word of its own.
  nextSecond();
  receive(" continue:");
  EXPECT_EQ(line->sent, "y\ry\r");
  // Alt-T switches the step off with the scripts: no more answers.
  press(alt('T'));
  EXPECT_TRUE(terminal->features.scripts.matcher.idle());
  nextSecond();
  receive(" continue:");
  EXPECT_EQ(line->sent, "y\ry\r");
}

}  // namespace
}  // namespace korv::testing
