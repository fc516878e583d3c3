/*
 * Plays hot keys and typed text into a running terminal and checks what goes out on the line, what
 * the screen shows and which switches change. Keys are queued on the simulated machine before the
 * keyboard step that reads them, so a command that asks a question finds its answer waiting. The
 * line object plays the remote through queued bytes, its carrier signal and callbacks. Sent bytes
 * pile up in one string, which a test clears where only later bytes should count.
 */
#include <gtest/gtest.h>

#include "core/tests/terminal_fixture.h"

namespace korv::testing {
namespace {

// Each test begins with a started terminal. Settings are read at start-up, so a test that needs
// others writes them and then starts again or runs the program.
class HotkeysTest : public TerminalTest {
 protected:
  void SetUp() override { start(); }
  TerminalState& state() { return terminal->state; }
};

TEST_F(HotkeysTest, RainbowSendsAColourCodeBeforeEachPrintableCharacter) {
  state().rainbowOn = true;
  press("ab\x01" "cdefg");
  // Six colours take turns, r y g c b m, and the seventh printable character is back at r. The
  // control byte 0x01 gets no code and does not use up a turn: b has y and c still has g.
  EXPECT_EQ(line->sent, "[fr]a[fy]b\x01[fg]c[fc]d[fb]e[fm]f[fr]g");
}

TEST_F(HotkeysTest, RainbowBackspaceSwallowsTheEchoOfTheErasedCode) {
  state().rainbowOn = true;
  line->onTransmit = [this](uint8_t byte) {
    if (byte == 8) line->queue("\b \b");
  };
  press("\b");
  // A code such as [fr] is four characters, so with the character it coloured, five must be
  // erased.
  EXPECT_EQ(line->sent, "\b\b\b\b\b");
  machine.advance(kMillis);
  // Each Backspace is echoed as three bytes. The twelve for the code are swallowed, which leaves
  // three of the fifteen.
  EXPECT_EQ(terminal->serial.receiveCount(), 3u);  // the echo of the fifth, for the screen
  // A remote that does not echo: the wait gives up and the Backspace still goes out.
  line->onTransmit = nullptr;
  line->sent.clear();
  // The echo left from the first half must go, or the wait for an echo would find bytes although
  // this remote sends none.
  terminal->serial.flushReceive();
  press("\b");
  EXPECT_EQ(line->sent, "\b\b\b\b\b");
}

TEST_F(HotkeysTest, WriteAsciiMapsTypedCharacters) {
  state().writeAsciiOn = true;
  press("Cx\x80");
  // C has a look-alike at 0x80 and is replaced; x has none here, and a typed 0x80 passes
  // unchanged.
  EXPECT_EQ(line->sent, "\x80x\x80");
}

TEST_F(HotkeysTest, ChatModeSendsTheWholeLineOnEnter) {
  press(alt('O'));
  press("hi\bo");
  EXPECT_TRUE(line->sent.empty());
  // Backspace edits the held line locally: hi loses its i and gains o, and the remote sees none of
  // it.
  EXPECT_EQ(state().chatLine, "ho");
  press("\r");
  EXPECT_EQ(line->sent, "ho\r");
  EXPECT_TRUE(state().chatLine.empty());
}

TEST_F(HotkeysTest, ChatModeWithRainbowSendsCodesAtOnce) {
  state().rainbowOn = true;
  press(alt('O'));
  press("ab");
  // The colour codes skip the held line and go out as each key is typed; the letters follow
  // together on Enter.
  EXPECT_EQ(line->sent, "[fr][fy]");
  press("\r");
  EXPECT_EQ(line->sent, "[fr][fy]ab\r");
}

TEST_F(HotkeysTest, FullChatLineBeepsAndDropsTheCharacter) {
  press(alt('O'));
  state().chatLine = std::string(255, 'z');
  machine.speaker().recordEvents = true;
  press("q");
  EXPECT_EQ(state().chatLine.size(), 255u);
  EXPECT_EQ(machine.speaker().events.size(), 2u);
  press("\r");
  // At 255 characters Enter sends the text without the carriage return that ends a shorter line.
  EXPECT_EQ(line->sent, std::string(255, 'z'));
}

TEST_F(HotkeysTest, TemporaryDirectories) {
  struct Case {
    uint8_t key;
    std::string typed;
    std::string upload;
    std::string download;
  };
  const std::string full(255, 'D');
  const Case cases[] = {
      {scan::kCtrlPgUp, "C:\\UP\r", "C:\\UP\\", "OLD"},
      // The longest text there is: no room for the backslash.
      {scan::kCtrlPgUp, full + "\r", full, "OLD"},
      {scan::kCtrlPgUp, "C:\\UP\\\r", "C:\\UP\\", "OLD"},
      {scan::kCtrlPgUp, "\r", "", "OLD"},
      {scan::kCtrlPgDn, "C:\\DL\r", "OLD", "C:\\DL"},
      {scan::kCtrlPgDn, "\r", "OLD", ""},
  };
  for (const Case& c : cases) {
    // Both start as OLD, so each row also shows that its key left the other directory alone.
    terminal->settings.uploadDir = terminal->settings.downloadDir = "OLD";
    machine.typeKey(extended(c.key));
    machine.typeKeys(c.typed);
    terminal->hotkeys.keyboardStep();
    EXPECT_EQ(terminal->settings.uploadDir, c.upload) << c.typed;
    EXPECT_EQ(terminal->settings.downloadDir, c.download) << c.typed;
  }
  // Every answer was read up to its Enter; a leftover key would have been taken by a later case.
  EXPECT_EQ(machine.keyboard().waiting(), 0u);
}

TEST_F(HotkeysTest, ModemInitialisationAsksWhileCarrierIsPresent) {
  line->lines.dcd = true;
  machine.advance(kMillis);
  // The question is asked and answered inside the call, so the reply has to be queued first.
  machine.typeKeys("n");
  terminal->hotkeys.extendedKey(scan::altLetter('K'));
  EXPECT_TRUE(line->sent.empty());
  machine.typeKeys("Y");
  terminal->hotkeys.extendedKey(scan::altLetter('K'));
  EXPECT_EQ(line->sent, "ATZ\r");
  line->lines.dcd = false;
  machine.advance(kMillis);
  line->sent.clear();
  press(alt('K'));
  EXPECT_EQ(line->sent, "ATZ\r");
}

TEST_F(HotkeysTest, HangUpDropsDtrForAboutOneSecond) {
  uint64_t droppedAt = 0, raisedAt = 0;
  line->onControl = [&](bool dtr, bool) { (dtr ? raisedAt : droppedAt) = machine.nowMicros(); };
  press(alt('H'));
  EXPECT_TRUE(line->dtr);
  // The times are unsigned, so without this check a raise before the drop would wrap the
  // difference to a huge value.
  ASSERT_GT(raisedAt, droppedAt);
  // The message shows for 31 ticks, then 19 more pass before DTR comes back.
  uint64_t held = raisedAt - droppedAt;
  // The sum is 50 ticks; the bounds leave room for the point within a tick at which the key is
  // pressed.
  EXPECT_GE(held, 48 * kTickMicros);
  EXPECT_LE(held, 51 * kTickMicros);
  line->onControl = nullptr;  // the closing port changes the lines after this test's locals end
}

TEST_F(HotkeysTest, ArrowsAreSentOnlyWithAnsi) {
  press(extended(scan::kUp));
  EXPECT_TRUE(line->sent.empty());
  terminal->settings.ansiOn = true;
  for (uint8_t key : {scan::kUp, scan::kDown, scan::kRight, scan::kLeft}) press(extended(key));
  EXPECT_EQ(line->sent, "\x1b[A\x1b[B\x1b[C\x1b[D");
}

TEST_F(HotkeysTest, TogglesAndTheirMessages) {
  struct Case {
    Key key;
    // True when the switch is away from its starting state, so a switch that starts on is negated.
    // The loop can then expect false, true, false of every row.
    std::function<bool()> flag;
    const char* message;  // shown when switched on, or empty
  };
  Settings& settings = terminal->settings;
  const Case cases[] = {
      {extended(scan::kAltF1), [&] { return settings.fastScreensOn; }, "FastMenu Enabled"},
      {extended(scan::kAltF1 + 1), [&] { return state().decodeAsciiOn; }, ""},
      {extended(scan::kAltF1 + 2), [&] { return state().writeAsciiOn; }, ""},
      {extended(scan::kAltF1 + 3), [&] { return !settings.autoUpload; }, ""},  // on in a new file
      {extended(scan::kAltF1 + 4), [&] { return state().quietMode; }, ""},
      {extended(scan::kAltF1 + 6), [&] { return state().rainbowOn; }, ""},
      {extended(scan::kAltF1 + 7), [&] { return state().musicOn; }, "Music ON"},
      {extended(scan::kAltF1 + 8), [&] { return state().quoteReverseOn; }, ""},
      {extended(scan::kAltMinus), [&] { return state().chatkillOn; }, ""},
      {alt('A'), [&] { return settings.translateOn; }, "Translate Table Enabled"},
      {alt('B'), [&] { return state().wordCaptureOn; }, ""},
      {alt('O'), [&] { return state().chatMode; }, ""},
      {alt('T'), [&] { return settings.scriptsOn; }, ""},  // off in a new file
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.flag()) << int(c.key.scan);
    press(c.key);
    EXPECT_TRUE(c.flag()) << int(c.key.scan);
    if (*c.message) {
      EXPECT_EQ(row(1).substr(0, std::string(c.message).size()), c.message);
    }
    press(c.key);
    EXPECT_FALSE(c.flag()) << int(c.key.scan);
  }
  // Kept out of the table, whose loop wants the flag off again after a second press: two presses
  // of Alt-M must leave this one set.
  press(alt('M'));
  press(alt('M'));
  EXPECT_TRUE(state().bottomLineReserved);
}

TEST_F(HotkeysTest, ClearAndFlush) {
  feed("text");
  press(alt('C'));
  EXPECT_EQ(row(2), "");
  line->queue("waiting");
  // Lets the queued bytes reach the receive buffer, so that Alt-Z has something to flush.
  machine.advance(kMillis);
  EXPECT_GT(terminal->serial.receiveCount(), 0u);
  press(alt('Z'));
  EXPECT_EQ(terminal->serial.receiveCount(), 0u);
}

TEST_F(HotkeysTest, RandomBytes) {
  press(alt('N'));
  EXPECT_EQ(line->sent.size(), 50u);
}

TEST_F(HotkeysTest, GlobalScanStepsWhileTheRemoteIsQuiet) {
  terminal->status.statusRefresh();
  press(alt('W'));
  std::string first;
  // A group is ten commands sharing a tens digit, and the first sent is 10 to 19, not 00 to 09.
  for (char units = '0'; units <= '9'; ++units) first += std::string("=cc 1") + units + "\r'\r";
  EXPECT_EQ(line->sent, first);
  EXPECT_TRUE(state().scan.running);
  // A second in which something arrived: no step.
  line->sent.clear();
  feed("x");
  nextSecond();
  EXPECT_TRUE(line->sent.empty());
  // A quiet second: the next group.
  nextSecond();
  EXPECT_EQ(line->sent.substr(0, 8), "=cc 20\r'");
  // Up to 90s, then 00 to 09 ends the scan.
  for (int i = 0; i < 7; ++i) nextSecond();
  line->sent.clear();
  nextSecond();
  EXPECT_EQ(line->sent.substr(0, 8), "=cc 00\r'");
  EXPECT_FALSE(state().scan.running);
  // Alt-W while running stops it.
  press(alt('W'));
  press(alt('W'));
  EXPECT_FALSE(state().scan.running);
  EXPECT_EQ(state().scan.tens, '0');
}

TEST_F(HotkeysTest, DoorwayModeSendsKeysRaw) {
  writeSettings([](Settings& s) { s.logFileName = "KORV.LOG"; });
  start();
  line->queue("\r\n\x1b[1mhi");
  machine.typeKey(extended(scan::kAltEquals));
  machine.typeKey(alt('D'));
  machine.typeKeys("a");
  // One keyboard step lasts for the whole of Doorway mode, so the key that ends it must be timed
  // ahead; five seconds leave time for the remote's text to be shown.
  machine.typeAt(machine.nowMicros() + 5 * kSecond, extended(scan::kAltEquals));
  terminal->hotkeys.keyboardStep();
  // Alt-D reaches the remote as 0x20, its scan code, and the letter as itself.
  EXPECT_EQ(line->sent, std::string("\x20") + "a");
  EXPECT_EQ(row(1).substr(0, 19), "Doorway Mode Exited");
  std::string log = dir.read("KORV.LOG");
  EXPECT_NE(log.find("Doorway Mode Entered"), std::string::npos);
  EXPECT_NE(log.find("Doorway Mode Exited"), std::string::npos);
  EXPECT_TRUE(state().statusBarOn);
  // The escape went to the interpreter whatever the ANSI setting; the text reached the screen.
  EXPECT_EQ(row(2), "hi");
  // ESC[1m adds the bright bit 0x08 to the normal 0x07.
  EXPECT_EQ(screen().attrAt(1, 2), 0x0F);
}

TEST_F(HotkeysTest, DoorwayPassThatReadsTheLeavingKeyStillShowsItsCharacter) {
  line->queue("\r\nxy");
  machine.advance(100 * kMillis);
  machine.typeKey(extended(scan::kAltEquals));
  // Four bytes wait and four keys follow the entry, so the last byte, y, falls to the pass that
  // reads the leaving key.
  machine.typeKeys("abc");
  machine.typeKey(extended(scan::kAltEquals));
  terminal->hotkeys.keyboardStep();
  EXPECT_EQ(line->sent, "abc");
  EXPECT_EQ(row(2), "xy");
  EXPECT_EQ(terminal->serial.receiveCount(), 0u);
}

TEST_F(HotkeysTest, EndOfInputInDoorwayModeLeavesItAndEndsTheProgramNormally) {
  writeSettings([](Settings& s) { s.logFileName = "KORV.LOG"; });
  // No leaving key follows, so the mode can end only because the input does.
  machine.typeKey(extended(scan::kAltEquals));
  EXPECT_EQ(runProgram(), 0);
  std::string log = dir.read("KORV.LOG");
  size_t exited = log.find("Doorway Mode Exited");
  ASSERT_NE(exited, std::string::npos);
  // Searching from the first message onward also checks the order: Doorway mode is left before the
  // program logs its exit.
  EXPECT_NE(log.find("Korvalin Plus exited.", exited), std::string::npos);
}

}  // namespace
}  // namespace korv::testing
