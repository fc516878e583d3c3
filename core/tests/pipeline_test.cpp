#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/tests/pipeline_outcome.h"
#include "core/tests/terminal_fixture.h"

namespace korv::testing {
namespace {

class PipelineTest : public TerminalTest {
 protected:
  void startWith(const std::function<void(Settings&)>& adjust) {
    writeSettings(adjust);
    start();
  }
  // The cell at a window-relative column of the first terminal row (screen row 2).
  uint8_t attrAt(int column) { return screen().attrAt(column, 2); }
  // Alt-F10 with `name` typed at its question.
  void startCapture(std::string_view name) {
    machine.typeKey(extended(scan::kAltF1 + 9));
    machine.typeKeys(std::string(name) + "\r");
    terminal->hotkeys.keyboardStep();
    ASSERT_TRUE(terminal->state.captureOn);
  }
};

struct ColourCase {
  const char* input;
  const char* shown;   // terminal row 1 (screen row 2)
  int column;          // a column whose attribute is checked
  uint8_t attribute;
};

TEST_F(PipelineTest, ColourCodes) {
  const ColourCase cases[] = {
      {"[fr]Hi", "Hi", 1, 0x0C},
      {"[fq]x", "[fq]x", 5, 0x07},
      {"[x]", "[x]", 1, 0x07},
      {"[+]bright", "bright", 1, 0x0F},
      {"[+][-]dim", "dim", 1, 0x07},
      {"[BW]w", "w", 1, 0x77},
      {"[bb][fy]t", "t", 1, 0x1E},
      {"[Hello", "[Hello", 1, 0x07},
      {"[ab[cd]", "[ab[cd]", 1, 0x07},
      {"[FG]green[fw]", "green", 1, 0x0A},
      // A code given up by the "[" of the next one is shown whole.
      {"[x[y]", "[x[y]", 1, 0x07},
      {"[x[fr]red", "[xred", 3, 0x0C},
  };
  for (const ColourCase& c : cases) {
    startWith([](Settings& s) { s.fcolorOn = true; });
    feed(c.input);
    EXPECT_EQ(row(2), c.shown) << c.input;
    EXPECT_EQ(attrAt(c.column), c.attribute) << c.input;
    EXPECT_FALSE(terminal->pipeline.colourCodes().collecting()) << c.input;
  }
}

// What boards send today, through the whole pipeline below the status line: sequences of other
// terminals leave nothing behind, the size probe answers the window's corner, ESC "[m" resets, and
// brackets around escape sequences are text.
struct StreamCase {
  const char* name;
  bool ansiOn, fcolorOn;
  std::string input;
  std::string shown;                                // terminal row 1 (screen row 2)
  std::vector<std::pair<int, uint8_t>> attributes;  // columns of that row and their attributes
  std::string sent = "";
  int column = 0, row = 0;  // the window-relative cursor afterwards, when given
};

TEST_F(PipelineTest, BoardStreams) {
  const StreamCase cases[] = {
      {"wrap mode then text", true, true, "x\x1b[?7hHello 123", "xHello 123", {}, "", 11, 1},
      {"private modes and queries", true, true, "\x1b[?25lA\x1b[=7hB\x1b[>cC\x1b[?7l", "ABC", {}, "", 4, 1},
      {"unknown finals", true, false, "\x1b[5tA\x1b[1;2yB\x1b[cC", "ABC", {}},
      {"size probe", true, true, "\x1b[255B\x1b[255C\x1b[6n", "", {}, "\x1b[24;80R", 80, 24},
      {"m alone resets", true, true, "\x1b[1;33;44mA\x1b[mB", "AB", {{1, 0x1E}, {2, 0x07}}},
      {"music is not shown", true, true, "A\x1b[MT120 CDE\x0e" "B", "AB", {}},
      {"brackets around sequences", true, true, "[\x1b[1;33m5.20\x1b[0m]", "[5.20]",
       {{1, 0x07}, {2, 0x0E}, {6, 0x07}}},
      {"bracket and F before a sequence", true, true, "[f\x1b[1mX", "[fX", {{3, 0x0F}}},
      {"code after the sequence still works", true, true, "[\x1b[0m[fr]R", "[R", {{2, 0x0C}}},
      {"double bracket", false, true, "[[x]", "[[x]", {}},
      {"double bracket before a code", false, true, "[[fr]x", "[[fr]x", {{6, 0x07}}},
      {"bracket inside a code", false, true, "[fr[x", "[fr[x", {}},
  };
  for (const StreamCase& c : cases) {
    startWith([&c](Settings& s) {
      s.ansiOn = c.ansiOn;
      s.fcolorOn = c.fcolorOn;
    });
    ASSERT_EQ(screen().window().top, 2) << "the status line is shown";
    feed(c.input);
    EXPECT_EQ(row(2), c.shown) << c.name;
    for (const auto& [column, attribute] : c.attributes)
      EXPECT_EQ(attrAt(column), attribute) << c.name << ", column " << column;
    EXPECT_EQ(line->sent, c.sent) << c.name;
    if (c.column != 0) {
      EXPECT_EQ(screen().whereX(), c.column) << c.name;
      EXPECT_EQ(screen().whereY(), c.row) << c.name;
    }
    EXPECT_FALSE(terminal->pipeline.colourCodes().collecting()) << c.name;
  }
}

TEST_F(PipelineTest, CodeTextCutShortBySequencesIsCaptured) {
  startWith([](Settings& s) { s.fcolorOn = s.ansiOn = true; });
  startCapture("CAP.TXT");
  feed("[\x1b[1m5.20\x1b[0m] [b\x1b[0mx");
  ASSERT_TRUE(terminal->capture.close());
  EXPECT_EQ(dir.read("CAP.TXT"), "[5.20] [bx");
}

TEST_F(PipelineTest, AnUnknownColourLetterSetsTheStoredColourAgainAndClearsBlink) {
  startWith([](Settings& s) { s.fcolorOn = true; });
  feed("[fg]");
  screen().setTextAttr(0x80 | screen().textAttr());
  feed("[fq]x");
  EXPECT_EQ(row(2), "[fq]x");
  EXPECT_EQ(attrAt(5), 0x0A);
}

TEST_F(PipelineTest, EscapeSequencesAreNotColourCodes) {
  startWith([](Settings& s) { s.fcolorOn = s.ansiOn = true; });
  feed("\x1b[1mA[fc]B");
  EXPECT_EQ(row(2), "AB");
  EXPECT_EQ(attrAt(1), 0x0F);
  EXPECT_EQ(attrAt(2), 0x0B);
}

TEST_F(PipelineTest, WithoutColourCodesBracketsAreText) {
  startWith({});
  feed("[fr]Hi");
  EXPECT_EQ(row(2), "[fr]Hi");
  EXPECT_EQ(attrAt(6), 0x07);
}

TEST_F(PipelineTest, DecodeAsciiShowsPlainLookAlikes) {
  startWith({});
  terminal->setDecodeAscii(true);
  feed("\x82\xC4\xDB");
  EXPECT_EQ(row(2), "e-@");
}

TEST_F(PipelineTest, CursorPositionQueryIsAnswered) {
  startWith([](Settings& s) { s.ansiOn = true; });
  feed("\x1b[5;12H\x1b[6n");
  EXPECT_EQ(line->sent, "\x1b[05;12R");
  EXPECT_EQ(screen().whereX(), 12);
  EXPECT_EQ(screen().whereY(), 5);
}

TEST_F(PipelineTest, AnsiColoursAndMoves) {
  startWith([](Settings& s) { s.ansiOn = true; });
  feed("\x1b[0;1;44mW\x1b[3;10HX\x1b[2J");
  EXPECT_EQ(row(2), "");
  feed("\x1b[0;31mR");
  EXPECT_EQ(row(2), "R");
  EXPECT_EQ(attrAt(1), 0x04);
  feed("\x1b[HZ");
  EXPECT_EQ(row(2), "Z");
}

TEST_F(PipelineTest, AvatarFormFeedAndTabs) {
  // Avatar alone: the form feed clears and sets light cyan on black.
  startWith([](Settings& s) { s.avatarOn = true; });
  feed("abc\x0cZ\tT");
  EXPECT_EQ(row(2), "Z      T");
  EXPECT_EQ(attrAt(1), 0x0B);
  // With ANSI too the interpreter takes the form feed and the colours stay.
  startWith([](Settings& s) { s.avatarOn = s.ansiOn = true; });
  feed("\x1b[32mabc\x0cZ");
  EXPECT_EQ(row(2), "Z");
  EXPECT_EQ(attrAt(1), 0x02);
  // A tab in column 80 is a glyph, as every tab is without Avatar.
  feed(std::string(78, '.') + "\t");
  EXPECT_EQ(screen().charAt(80, 2), '\t');
  startWith({});
  feed("a\tb");
  EXPECT_EQ(row(2), "a\tb");
}

TEST_F(PipelineTest, ChatkillAnswersAFloodOnce) {
  startWith({});
  terminal->setChatkill(true);
  feed("!!!!!!!!!!");
  EXPECT_EQ(line->sent, "\rx\r");
  EXPECT_FALSE(terminal->state.chatkillOn);
  EXPECT_EQ(machine.speaker().frequency(), 0);
  feed("!!!!!!!!!!");
  EXPECT_EQ(line->sent, "\rx\r");
}

TEST_F(PipelineTest, ChatkillIsReleasedByXAndReturn) {
  startWith({});
  terminal->setChatkill(true);
  feed("x");
  EXPECT_TRUE(terminal->state.chatkillOn);
  std::string shown;
  machine.at(machine.nowMicros() + 500 * kMillis, [&] { shown = row(1); });
  feed("\r");
  EXPECT_FALSE(terminal->state.chatkillOn);
  EXPECT_EQ(shown, "CHATKILL disabled.");
}

TEST_F(PipelineTest, RepeatCountIsClearedEverySecondOnlyWhileTheStatusLineIsShown) {
  for (bool statusShown : {true, false}) {
    startWith({});
    terminal->setChatkill(true);
    terminal->state.statusBarOn = statusShown;
    // Nine repeats spread over seconds: a flood only when nothing clears the count.
    for (int i = 0; i < 10; ++i) {
      feed("!");
      nextSecond();
    }
    EXPECT_EQ(line->sent.empty(), statusShown) << statusShown;
  }
}

TEST_F(PipelineTest, QuietBellIsNeitherSoundedNorShown) {
  startWith({});
  machine.speaker().recordEvents = true;
  terminal->state.quietMode = true;
  feed("a\ab");
  EXPECT_EQ(row(2), "ab");
  EXPECT_TRUE(machine.speaker().events.empty());
  terminal->state.quietMode = false;
  feed("\a");
  ASSERT_EQ(machine.speaker().events.size(), 2u);
  EXPECT_EQ(row(2), "ab");
}

TEST_F(PipelineTest, GlobalScanCountsReceivedCharacters) {
  startWith({});
  terminal->status.statusRefresh();
  terminal->setGlobalScanRunning(true);
  feed("abc");
  EXPECT_EQ(terminal->state.scan.quietCount, 3u);
}

// The features' steps are active once their hooks are set: glyphs, consumed characters and line
// feeds alike reach them, and no longer once the hooks are gone. The Zmodem detector, with
// auto-upload on, sees CAN, and every character while it answers that it wants them.
TEST_F(PipelineTest, FeatureStepsSeeEveryCharacterOnceSet) {
  startWith([](Settings& s) {
    s.ansiOn = true;
    s.autoUpload = true;
  });
  std::string detected;
  PipelineHooks hooks;
  hooks.zmodemDetect = [&detected](uint8_t c) {
    detected.push_back(static_cast<char>(c));
    return c != '!';  // watching from the CAN up to "!"
  };
  terminal->pipeline.setHooks(std::move(hooks));
  feed("ab\x1b[1mc\r\n");
  EXPECT_EQ(detected, "");
  feed("x\x18y\x1b[0mz!w");
  EXPECT_EQ(detected, std::string("\x18y\0\0\0\0z!", 8));
  terminal->setAutoUpload(false);
  feed("\x18");
  EXPECT_EQ(detected.size(), 8u);
  terminal->setAutoUpload(true);
  EXPECT_EQ(row(2), "abc");

  terminal->pipeline.setHooks({});
  feed("\x18");
  EXPECT_EQ(detected.size(), 8u);
}

// A row is stored as a line feed leaves it, and as a character arrives in column 80 (before it is
// shown): an 80-character line and its line end are two rows.
TEST_F(PipelineTest, ScrollbackStoresFinishedRows) {
  startWith([](Settings& s) { s.ansiOn = true; });
  const ScrollbackBuffer& ring = terminal->scrollback;
  ASSERT_EQ(ring.nextSlot(), 1);
  auto slotText = [&ring](int slot) {
    std::string text;
    for (int i = 0; i < kScreenColumns; ++i) text.push_back(static_cast<char>(ring.slot(slot)[2 * i]));
    return text.substr(0, text.find_last_not_of(std::string(" \0", 2)) + 1);
  };
  feed("\x1b[1;31mred\x1b[0m line\r\n");
  EXPECT_EQ(ring.nextSlot(), 2);
  EXPECT_EQ(slotText(1), "red line");
  EXPECT_EQ(ring.slot(1)[1], 0x0C);  // with its colours
  const std::string full(80, '=');
  feed(full + "\r\n");
  EXPECT_EQ(ring.nextSlot(), 4);
  EXPECT_EQ(slotText(2), std::string(79, '='));
  EXPECT_EQ(slotText(3), "");  // the row after the wrap, which the line feed leaves
  // The ring is allocated and cleared by start-up: slots never written are zero.
  EXPECT_EQ(ring.slot(400)[0], 0);
  EXPECT_EQ(ring.slot(400)[1], 0);
}

// A pass of the main loop goes on with the text that waits in the ring while nothing else would
// happen in the passes between; a waiting key keeps it to one character.
TEST_F(PipelineTest, AMainLoopPassTakesTheWaitingTextUnlessAKeyWaits) {
  startWith([](Settings& s) { s.ansiOn = true; });
  // A sequence, text and a NUL: the passes that would each take one of them are one pass.
  line->queue(std::string_view("\x1b[1mbold\0 text", 14));
  machine.poll();
  EXPECT_TRUE(terminal->mainLoopPass());
  EXPECT_EQ(row(2), "bold text");
  EXPECT_EQ(attrAt(1), 0x0F);
  EXPECT_EQ(terminal->serial.receiveCount(), 0u);
  EXPECT_FALSE(terminal->mainLoopPass());
  // A NUL alone is taken and dropped, and counts as work: the loop must not wait while text is left.
  line->queue(std::string_view("\0", 1));
  machine.poll();
  EXPECT_TRUE(terminal->mainLoopPass());
  EXPECT_EQ(terminal->serial.receiveCount(), 0u);
  EXPECT_FALSE(terminal->mainLoopPass());

  line->queue("abc");
  machine.typeKeys("xy");
  machine.poll();
  terminal->mainLoopPass();
  EXPECT_EQ(line->sent, "x");
  EXPECT_EQ(row(2), "bold texta");
  terminal->mainLoopPass();
  EXPECT_EQ(line->sent, "xy");
  EXPECT_EQ(row(2), "bold textabc");
}

// The main loop hands the pipeline whole blocks of received text, which it takes in runs where it
// can, and single characters take the short paths where their steps are idle. The result must be
// that of every character through the whole sequence, whatever the switches.
// Online, the status refresh has seen carrier and looks for its loss after every character; with
// `carrierLost` the line has dropped it before the text is handed over.
enum class Line { offline, online, carrierLost };
// blocks: the text as one block; pieces: in blocks of 1 to 7 bytes, so that sequences and runs are
// cut at every place; characters: one at a time; full: every character through every step.
enum class Path { blocks, pieces, characters, full };

// The switches of the optional steps, one bit each.
enum Switch : unsigned {
  kAnsi = 1, kColourCodes = 2, kAvatar = 4, kDecodeAscii = 8, kChatkill = 16, kCapture = 32, kScan = 64,
  kHooks = 128, kTriggers = 256, kSwitchCount = 9,
};

PipelineOutcome receive(unsigned switches, Line call, std::string_view text, Path path) {
  TempDir dir;
  Settings settings = newConfigSettings(1);
  settings.ansiOn = switches & kAnsi;
  settings.fcolorOn = switches & kColourCodes;
  settings.avatarOn = switches & kAvatar;
  settings.fastScreensOn = true;
  if (switches & kTriggers) {
    // Words of the stream below: two scripts at one boundary, one with a wildcard, and the user-ID
    // alert (while the scan runs); every boundary is processed.
    settings.scriptsOn = settings.autoUpload = true;
    settings.userId = "SYSOP";
    settings.onlineScripts[0].triggerWords = {"", "", "", "", "CONTINUE"};
    settings.onlineScripts[1].triggerWords = {"", "", "", "TO", "CONTINUE"};
    settings.onlineScripts[2].triggerWords = {"", "", "", "ON", "WHITE"};
    settings.onlineScripts[3].triggerWords = {"", "", "", "WRAP", ""};
    for (size_t i = 0; i < 4; ++i) settings.onlineScripts[i].response = "r" + std::to_string(i);
  }
  dir.write(kSettingsFileName, formatSettings(settings));
  SimMachine machine(dir.path());
  auto line = std::make_shared<ScriptedLine>();
  attachLine(machine, 1, line);
  Terminal terminal(machine);
  PipelineOutcome outcome{};
  std::string seen;
  RecordingWordHost words(terminal, seen);
  runGuarded(machine, [&] {
    terminal.startUp();
    line->sent.clear();
    terminal.state.quietMode = true;
    terminal.setDecodeAscii(switches & kDecodeAscii);
    terminal.setChatkill(switches & kChatkill);
    terminal.setGlobalScanRunning(switches & kScan);
    if (switches & kCapture) {
      EXPECT_TRUE(terminal.capture.open(dir.file("CAP.TXT"), "CAP.TXT", false));
      terminal.setCaptureOn(true);
    }
    if (switches & kHooks) terminal.pipeline.setHooks(recordingHooks(seen));
    if (terminal.pipeline.hasWordMatcher()) terminal.pipeline.setWordMatcher(&terminal.features.scripts.matcher, &words);
    terminal.pipeline.forceFullPath(path == Path::full);
    line->lines.dcd = call != Line::offline;
    terminal.status.statusRefresh();
    EXPECT_EQ(terminal.state.carrierSeen, call != Line::offline);
    if (call == Line::carrierLost) line->lines.dcd = false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (path == Path::blocks) {
      terminal.pipeline.processReceivedText(bytes, text.size());
    } else if (path == Path::pieces) {
      for (size_t at = 0, piece = 1; at < text.size(); at += piece, piece = piece % 7 + 1)
        terminal.pipeline.processReceivedText(bytes + at, std::min(piece, text.size() - at));
    } else {
      for (size_t i = 0; i < text.size(); ++i)
        if (bytes[i] != 0) terminal.pipeline.processReceived(bytes[i]);
    }
    terminal.pipeline.forceFullPath(false);
    EXPECT_TRUE(terminal.capture.close());
    outcome = pipelineOutcome(terminal, seen);
    outcome.sent = line->sent;
    outcome.captured = dir.exists("CAP.TXT") ? dir.read("CAP.TXT") : "";
    return 0;
  });
  return outcome;
}

TEST(PipelinePaths, ShortPathsLeaveWhatTheWholeSequenceLeaves) {
  using namespace std::string_literals;
  const std::string wide(100, '=');
  std::string many;
  for (int i = 0; i < 120; ++i) many += std::to_string(30 + i % 8) + ";";
  // One stream of the cases, each after the ones before it (a sequence or a colour code left open
  // by one is part of the next).
  const std::string texts[] = {
      "plain text\r\n" + wide + "\r\nafter the wrap",
      std::string(30, '\n') + "scrolled " + wide,
      "\x1b[1;33mYellow\x1b[0m \x1b[5;10Hplaced\x1b[K\x1b[2J\x1b[3Cright\x1b[2Aup",
      "a\x1b[6nb\x1b[1;3", "\x1b[1\0;3\0" "1mnul\0s\x1b\0[0m"s,
      "[fred]red[bwhi]on white[x] [not a code\x1b[M music \x0e after",
      "!!!!!!!!!!!! a flood x\r\x1b\x1b[[[  \xb0\xb1\xdb\x07\x08\x09\x0c\x16\x19",
      "x\x1b[?7hHello\x1b[?25l[\x1b[1m5.20\x1b[m] \x1b[>c\x1b[5t[[x]\x1b[255B\x1b[255C\x1b[6n\x1b[0 q.",
      // Avatar: an attribute, a cursor move, a repeat, insert mode and its end, a command inside a
      // colour code, tabs.
      "\x16\x01\x1f" "blue\x16\x08\x05\x0a" "at\x19=\x28\x16\x09ins\x16\x0e\tt[\x16\x02b\x16\x19\x02xy\x03",
      // Prompts the triggers answer, at the end of a row and inside one, and the user-ID alert.
      "\r\n" + std::string(70, '-') + " continue.\r\nPress Enter to continue: \x1b[1mon white\x1b[0m? ",
      "Users on channel\r\nSYSOP is here, sysop too. Hit Enter to continue\r\n",
      // Cursor moves each way and backspaces amid text, a glyph in the last column and the row it
      // wraps into, lines that scroll.
      "ab\x1b[4Dleft\x1b[Bdown\x1b[2Cr\x1b[Aup\bx\x1b[1;80Hw\bzwrapped\r\n\b\r\nend\r\n\r\n",
      // Parameters of every length and none, a number past a byte (300 is 44), more parameters
      // than are kept, and short runs in the cells at the end of the screen.
      "\x1b[;5H\x1b[1;;33mx\x1b[0;1;5;37;44mb\x1b[300;2Hy\x1b[2;300Hz\x1b[" + many + "44mmany\x1b[24;60Hbottom\x1b[1mrow!!"
      "\x1b[mend\x1b[24;76Hlast\x1b[7m7",
      // Brackets that open no code: amid text, twice, before Ctrl-V (a command even with Avatar
      // off), in the last columns of a row, before NULs, and at the very end with the character
      // that would end the code not come yet.
      "\r\nA [x] list, a[b]c, [[y, [\x16\x01\x1fz [ ]\x1b[2;77H[q]\x1b[2;78H[r]\x1b[2;79H[s\x1b[2;80H[t]tail [z",
      "[\x06\0\0"s,
  };
  std::string stream;
  for (const std::string& text : texts) stream += text;
  for (unsigned switches = 0; switches < (1u << kSwitchCount); ++switches) {
    const PipelineOutcome full = receive(switches, Line::offline, stream, Path::full);
    EXPECT_TRUE(receive(switches, Line::offline, stream, Path::blocks) == full) << "switches " << switches;
    EXPECT_TRUE(receive(switches, Line::offline, stream, Path::pieces) == full) << "switches " << switches;
    EXPECT_TRUE(receive(switches, Line::offline, stream, Path::characters) == full) << "switches " << switches;
  }
  for (Line call : {Line::online, Line::carrierLost}) {
    for (const std::string& text : texts) {
      const unsigned switches = kAnsi | kColourCodes | kAvatar;
      EXPECT_TRUE(receive(switches, call, text, Path::blocks) == receive(switches, call, text, Path::full))
          << static_cast<int>(call) << ": " << text;
    }
  }
}

}  // namespace
}  // namespace korv::testing
