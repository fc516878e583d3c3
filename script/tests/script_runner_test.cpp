// The script interpreter against a recording host: what a script sends, shows and waits for.
#include <gtest/gtest.h>

#include "script/script_runner.h"
#include "script/tests/recording_host.h"

namespace korv {
namespace {

using test::carrierLost;
using test::carrierUp;
using test::Incoming;
using test::keys;
using test::received;
using test::RecordingHost;

struct ScriptCase {
  const char* name;
  std::string script;
  std::vector<Incoming> incoming;
  std::string sent;
  std::string screen = {};
  bool carrier = false;
};

// Runs T.SCR and checks what went out and what was shown.
void runCases(const std::vector<ScriptCase>& cases) {
  for (const ScriptCase& c : cases) {
    RecordingHost host;
    RecentWords words;
    host.files["T.SCR"] = c.script;
    host.carrier = c.carrier;
    host.play(c.incoming);
    ScriptRunner runner(host, words);
    runner.runScriptFile("T");
    EXPECT_EQ(host.sent, c.sent) << c.name;
    EXPECT_EQ(host.screen, c.screen) << c.name;
    EXPECT_EQ(runner.depth(), 0) << c.name;
  }
}

TEST(ScriptRunner, WaitSendAndTheMatchRules) {
  runCases({
      {"the text completes, then SEND", "WAIT ogin:\r\nSEND myname^M\r\n", {received("ogi-login:")},
       "myname\r", "ogi-login:"},
      {"a broken run never completes", "WAIT ogin:\r\nSEND myname^M\r\n", {received("ogixn:")}, "", "ogixn:"},
      {"no retry of the breaking character", "WAIT aab\r\nSEND found\r\n", {received("aaab")}, "", "aaab"},
      {"a later run still counts", "WAIT aab\r\nSEND found\r\n", {received("aaabaab")}, "found", "aaabaab"},
      {"case does not matter", "WAIT OGIN:\r\nSEND x\r\n", {received("Login:")}, "x", "Login:"},
      {"one character", "WAIT x\r\nSEND y\r\n", {received("ax")}, "y", "ax"},
      {"a received 0 is nothing", "WAIT ab\r\nSEND y\r\n", {received(std::string("a\0b", 3))}, "y", "ab"},
      {"FULL echoes what arrives", "FULL\r\nWAIT ab\r\nHALF\r\nWAIT c\r\n", {received("xabc")}, "xab", "xabc"},
      {"a key during a wait is sent and shown", "WAIT ab\r\n",
       {received("a"), keys("k"), received("b")}, "k", "akb"},
      {"lines that are no command", "Login script\r\n\r\n:label\r\nSEND ok\r\n", {}, "ok"},
  });
}

TEST(ScriptRunner, PromptIfAndEndif) {
  const std::string yesScript = "PROMPT\r\nIF Y\r\nSEND yes^M\r\nENDIF\r\nSEND end\r\n";
  runCases({
      {"answer y", yesScript, {received("y")}, "yes\rend", "y"},
      {"answer Y", yesScript, {received("Y")}, "yes\rend", "Y"},
      {"answer n", yesScript, {received("n")}, "end", "n"},
      {"IF before any answer is false", "IF Y\r\nSEND no\r\nENDIF\r\nSEND yes\r\n", {}, "yes"},
      {"IF with no character is false", "PROMPT\r\nIF \r\nSEND no\r\nendif\r\nSEND yes\r\n", {received("x")}, "yes",
       "x"},
      // Nothing nests: a false IF skips the inner IF too, and the first ENDIF ends it.
      {"ENDIF while not executing", "PROMPT\r\nIF N\r\nIF Y\r\nSEND a\r\nENDIF\r\nSEND b\r\n", {received("y")}, "b",
       "y"},
      {"FULL echoes the answer", "FULL\r\nPROMPT\r\n", {received("q")}, "q", "q"},
  });
}

TEST(ScriptRunner, GotoDelayHangupAndWaitconnect) {
  runCases({
      {"GOTO 3 reads line 3 next", "GOTO 3\r\nSEND a\r\nSEND b\r\n", {}, "b"},
      {"GOTO past the end ends the script", "GOTO 9\r\nSEND a\r\n", {}, ""},
      // WAITC leaves received text in the ring for the WAIT after it.
      {"waitcarrier, then the text", "waitcarrier\r\nWAIT CONNECT\r\nSEND hi\r\n",
       {received("CONNECT 2400"), carrierUp()}, "hi", "CONNECT"},
      {"WAITC with carrier already there", "WAITC\r\nSEND hi\r\n", {}, "hi", "", true},
      {"WAITC drops other keys; Esc ends the script", "WAITC\r\nSEND no\r\n", {received("x"), keys("ab\x1b")}, ""},
  });

  RecordingHost host;
  RecentWords words;
  host.files["T.SCR"] = "delay\r\nDELAY 5\r\nDELAY\r\nHANGUP\r\n";
  ScriptRunner(host, words).runScriptFile("T.SCR");
  EXPECT_EQ(host.log, (std::vector<std::string>{"open T.SCR", "delay 19", "delay 9", "dtr low", "delay 19",
                                                "dtr high", "ticks 0", "cursor 5,7"}));
}

TEST(ScriptRunner, GotoRestartsAndEscEndsTheScriptAfterTheLine) {
  for (const char* jump : {"GOTO 12", "GOTO A", "GOTO 0", "GOTO 1"}) {
    RecordingHost host;
    RecentWords words;
    host.files["T.SCR"] = std::string("SEND x\r\n") + jump + "\r\nSEND never\r\n";
    host.pollsBeforeEsc = 4;  // the fifth line read finds an Esc
    ScriptRunner(host, words).runScriptFile("T");
    // x, x (lines 1 and 3 read), then the Esc is sent, the line it came with still runs.
    EXPECT_EQ(host.sent, "xx\x1bx") << jump;
  }
}

TEST(ScriptRunner, TheWaysOutOfAWait) {
  runCases({
      {"Esc ends WAIT and the script", "WAIT never\r\nSEND no\r\n", {received("abc"), keys("\x1b")}, "\x1b",
       "abc\x1b"},
      {"Esc ends PROMPT", "PROMPT\r\nSEND no\r\n", {keys("\x1b")}, "\x1b", "\x1b"},
      {"Esc ends STRING", "STRING\r\nSEND no\r\n", {received("part"), keys("\x1b")}, "\x1b", "part\x1b"},
      {"carrier lost ends the wait and the script", "WAIT never\r\nSEND no\r\n", {received("x"), carrierLost()}, "",
       "x", true},
      // Without carrier the script talks to the modem: carrier cannot be lost then.
      {"modem commands without carrier", "SEND ATZ^M\r\nWAIT OK\r\nSEND ATDT1^M\r\n", {received("ATZ\r\r\nOK\r\n")},
       "ATZ\rATDT1\r", "ATZ\r\r\nOK", false},
      {"nothing more will come", "WAIT never\r\nSEND no\r\n", {}, ""},
  });
}

TEST(ScriptRunner, StringFillsWordThree) {
  RecordingHost host;
  RecentWords words;
  words.set(3, "OLD");
  words.set(5, "NEWEST");
  host.files["T.SCR"] = "STRING\r\nSEND [~3|~5]\r\nSTRING\r\n";
  host.play({received("Hello World\r" + std::string(300, 'z') + "\r")});
  ScriptRunner(host, words).runScriptFile("T");
  EXPECT_EQ(host.sent, "[Hello World|NEWEST]");
  EXPECT_EQ(words[3], std::string(255, 'z'));  // cut at 255; the carriage return is not kept
}

TEST(ScriptRunner, NamesMissingFilesAndTheFilePicker) {
  struct Case {
    const char* name;
    const char* opened;
  } cases[] = {{"LOGIN", "LOGIN.SCR"}, {"LOGIN.TXT", "LOGIN.TXT"}, {"C:\\DIR.X\\LOGIN", "C:\\DIR.X\\LOGIN"}};
  for (const Case& c : cases) {
    RecordingHost host;
    RecentWords words;
    ScriptRunner(host, words).runScriptFile(c.name);
    EXPECT_EQ(host.log, (std::vector<std::string>{"open " + std::string(c.opened), "beep 3",
                                                  "message File " + std::string(c.opened) + " not Found!",
                                                  "cursor 5,7"}))
        << c.name;
  }

  RecordingHost host;
  RecentWords words;
  ScriptRunner runner(host, words);
  host.typedLine = "*.SCR";
  runner.runScriptFile("");  // nothing picked
  EXPECT_EQ(host.log, (std::vector<std::string>{"ask Path/Filename of script to execute:", "pick *.SCR", "cursor 5,7"}));
  host.log.clear();
  host.pickedFile = "LOGIN.SCR";
  host.files["LOGIN.SCR"] = "SEND hi\r\n";
  runner.runScriptFile("");
  EXPECT_EQ(host.sent, "hi");
}

TEST(ScriptRunner, NestingIsBoundedAndEscEndsEveryLevel) {
  // A script that runs itself: eight levels run, the ninth is refused once, the levels go on.
  RecordingHost host;
  RecentWords words;
  host.files["SELF.SCR"] = "SEND &SELF\r\nSEND .\r\n";
  ScriptRunner runner(host, words);
  runner.runMacro("&SELF");
  EXPECT_EQ(host.sent, std::string(ScriptRunner::kMaxScriptDepth, '.'));
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "message Scripts nested too deep: SELF not run"), 1);
  EXPECT_EQ(runner.depth(), 0);

  // A ring of two, with a loop in it, ends as well: GOTO keeps it going until Esc.
  RecordingHost ring;
  ring.files["A.SCR"] = "SEND &B\r\nGOTO 1\r\n";
  ring.files["B.SCR"] = "SEND &A\r\n";
  ring.pollsBeforeEsc = 50;
  ScriptRunner(ring, words).runScriptFile("A");
  EXPECT_GT(std::count(ring.log.begin(), ring.log.end(), "message Scripts nested too deep: A not run"), 0);

  // Esc in a nested script ends the ones around it after their current line.
  RecordingHost nested;
  nested.files["OUTER.SCR"] = "SEND &INNER\r\nSEND after\r\n";
  nested.files["INNER.SCR"] = "WAIT never\r\n";
  nested.play({keys("\x1b")});
  ScriptRunner again(nested, words);
  again.runScriptFile("OUTER");
  EXPECT_EQ(nested.sent, "\x1b");
  // ...and the next script runs normally.
  nested.files["NEXT.SCR"] = "SEND next\r\n";
  again.runScriptFile("NEXT");
  EXPECT_EQ(nested.sent, "\x1bnext");
}

TEST(ScriptRunner, MacroTexts) {
  struct Case {
    const char* text;
    std::string sent;
    std::string screen;
    std::vector<std::string> log;
  } cases[] = {
      {"", "", "", {}},
      {"ATDT^M", "ATDT\r", "", {"chatkill off"}},
      {"^[[0m^m", "\x1b[0m\r", "", {"chatkill off"}},
      {"^1", "\xf1", "", {"chatkill off"}},  // the code wraps round as a byte
      {"[~5][~0]", "[NEWEST][OLDEST]", "", {"chatkill off"}},
      {"a~9b~xc", "abc", "", {"chatkill off"}},  // any other character is used up
      {"end^", "end", "", {"chatkill off"}},
      {"end~", "end", "", {"chatkill off"}},
      {"%Hello^M~5", "", "Hello\rNEWEST", {"chatkill off"}},
      {"*C:\\BIN\\TOOL.EXE", "", "", {"run C:\\BIN\\TOOL.EXE"}},
      {"*~5", "", "", {"run ~5"}},  // a received word never names a program
      {"@NEWS.TXT", "", "", {"view NEWS.TXT"}},
      {"&LOGIN", "", "", {"open LOGIN.SCR", "beep 3", "message File LOGIN.SCR not Found!", "cursor 5,7"}},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    RecentWords words;
    words.set(0, "OLDEST");
    words.set(5, "NEWEST");
    ScriptRunner(host, words).runMacro(c.text);
    EXPECT_EQ(host.sent, c.sent) << c.text;
    EXPECT_EQ(host.screen, c.screen) << c.text;
    EXPECT_EQ(host.log, c.log) << c.text;
  }
}

}  // namespace
}  // namespace korv
