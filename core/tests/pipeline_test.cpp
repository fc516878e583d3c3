#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
  };
  for (const ColourCase& c : cases) {
    startWith([](Settings& s) { s.fcolorOn = true; });
    feed(c.input);
    EXPECT_EQ(row(2), c.shown) << c.input;
    EXPECT_EQ(attrAt(c.column), c.attribute) << c.input;
    EXPECT_FALSE(terminal->colourCodes.collecting()) << c.input;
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
    EXPECT_FALSE(terminal->colourCodes.collecting()) << c.name;
  }
}

TEST_F(PipelineTest, CodeTextCutShortBySequencesIsCaptured) {
  startWith([](Settings& s) { s.fcolorOn = s.ansiOn = true; });
  ASSERT_TRUE(terminal->capture.open(dir.file("CAP.TXT")));
  terminal->state.captureOn = true;
  feed("[\x1b[1m5.20\x1b[0m] [b\x1b[0mx");
  terminal->capture.close();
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
  terminal->state.decodeAsciiOn = true;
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
  terminal->state.chatkillOn = true;
  feed("!!!!!!!!!!");
  EXPECT_EQ(line->sent, "\rx\r");
  EXPECT_FALSE(terminal->state.chatkillOn);
  EXPECT_EQ(machine.speaker().frequency(), 0);
  feed("!!!!!!!!!!");
  EXPECT_EQ(line->sent, "\rx\r");
}

TEST_F(PipelineTest, ChatkillIsReleasedByXAndReturn) {
  startWith({});
  terminal->state.chatkillOn = true;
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
    terminal->state.chatkillOn = true;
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
  terminal->state.scan.running = true;
  feed("abc");
  EXPECT_EQ(terminal->state.scan.quietCount, 3u);
}

// The short paths skip the hooks while none is set, so hooks set after start-up must be seen by
// glyphs, consumed characters and line feeds alike.
TEST_F(PipelineTest, HooksSetAfterStartUpSeeEveryCharacter) {
  startWith([](Settings& s) { s.ansiOn = true; });
  std::string matched;
  int storedLines = 0;
  PipelineHooks hooks;
  hooks.feedWordMatcher = [&matched](uint8_t c) { matched.push_back(static_cast<char>(c)); };
  hooks.storeScrollbackLine = [&storedLines] { ++storedLines; };
  terminal->pipeline.setHooks(std::move(hooks));
  feed("ab\x1b[1mc\r\n");
  EXPECT_EQ(matched, std::string("ab\0\0\0\0c\r\n", 9));
  EXPECT_EQ(storedLines, 1);
  EXPECT_EQ(row(2), "abc");

  terminal->pipeline.setHooks({});
  feed("d");
  EXPECT_EQ(matched.size(), 9u);
}

// A pass of the main loop goes on with the text that waits in the ring while nothing else would
// happen in the passes between; a waiting key keeps it to one character.
TEST_F(PipelineTest, AMainLoopPassTakesTheWaitingTextUnlessAKeyWaits) {
  startWith([](Settings& s) { s.ansiOn = true; });
  line->queue(std::string_view("\x1b[1mbold\0 text", 14));
  machine.poll();
  EXPECT_TRUE(terminal->mainLoopPass());
  EXPECT_EQ(row(2), "bold");
  EXPECT_EQ(attrAt(1), 0x0F);
  // The NUL is taken and dropped, and counts as work: the loop must not wait while text is left.
  EXPECT_TRUE(terminal->mainLoopPass());
  EXPECT_EQ(row(2), "bold text");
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
// can; the result must be that of one character at a time, whatever the switches.
struct Outcome {
  VideoMemory video;
  int column, row;
  uint8_t attribute;
  uint8_t lastReceived;
  uint32_t repeatCount;
  bool chatkillOn, release, consumed, carrierSeen;
  std::string sent;
  bool operator==(const Outcome&) const = default;
};

// Online, the status refresh has seen carrier and looks for its loss after every character; with
// `carrierLost` the line has dropped it before the text is handed over.
enum class Line { offline, online, carrierLost };

Outcome receive(const std::function<void(Settings&, TerminalState&)>& adjust, Line call, std::string_view text,
                bool asBlock) {
  TempDir dir;
  Settings settings = newConfigSettings(1);
  settings.ansiOn = settings.fcolorOn = settings.avatarOn = false;
  TerminalState toggles;
  adjust(settings, toggles);
  dir.write(kSettingsFileName, formatSettings(settings));
  SimMachine machine(dir.path());
  auto line = std::make_shared<ScriptedLine>();
  attachLine(machine, 1, line);
  Terminal terminal(machine);
  Outcome outcome{};
  runGuarded(machine, [&] {
    terminal.startUp();
    line->sent.clear();
    for (bool TerminalState::*toggle : {&TerminalState::chatkillOn, &TerminalState::decodeAsciiOn,
                                        &TerminalState::chatMode, &TerminalState::quietMode})
      terminal.state.*toggle = toggles.*toggle;
    line->lines.dcd = call != Line::offline;
    terminal.status.statusRefresh();
    EXPECT_EQ(terminal.state.carrierSeen, call != Line::offline);
    if (call == Line::carrierLost) line->lines.dcd = false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (asBlock) {
      terminal.pipeline.processReceivedText(bytes, text.size());
    } else {
      for (size_t i = 0; i < text.size(); ++i)
        if (bytes[i] != 0) terminal.pipeline.processReceived(bytes[i]);
    }
    const Screen& screen = machine.screen();
    const ChatkillState& chatkill = terminal.state.chatkill;
    outcome = Outcome{screen.video(), screen.cursorColumn(), screen.cursorRow(), screen.textAttr(),
                      chatkill.lastReceived, chatkill.repeatCount, terminal.state.chatkillOn, chatkill.release,
                      terminal.ansi.ansiConsumed(), terminal.state.carrierSeen, line->sent};
    return 0;
  });
  return outcome;
}

TEST(PipelineBlocks, TextInBlocksLeavesWhatOneCharacterAtATimeLeaves) {
  using namespace std::string_literals;
  using Adjust = std::function<void(Settings&, TerminalState&)>;
  const std::pair<const char*, Adjust> switches[] = {
      {"all off", [](Settings&, TerminalState&) {}},
      {"ANSI and colour codes", [](Settings& s, TerminalState&) { s.ansiOn = s.fcolorOn = true; }},
      {"colour codes alone", [](Settings& s, TerminalState&) { s.fcolorOn = true; }},
      {"ANSI, Avatar, CHATKILL", [](Settings& s, TerminalState& t) { s.ansiOn = s.avatarOn = t.chatkillOn = true; }},
      {"Decode-Ascii, chat mode", [](Settings& s, TerminalState& t) { s.ansiOn = t.decodeAsciiOn = t.chatMode = true; }},
  };
  const std::string wide(100, '=');
  const std::string texts[] = {
      "plain text\r\n" + wide + "\r\nafter the wrap",
      std::string(30, '\n') + "scrolled " + wide,
      "\x1b[1;33mYellow\x1b[0m \x1b[5;10Hplaced\x1b[K\x1b[2J\x1b[3Cright\x1b[2Aup",
      "a\x1b[6nb\x1b[1;3", "\x1b[1\0;3\0" "1mnul\0s\x1b\0[0m"s,
      "[fred]red[bwhi]on white[x] [not a code\x1b[M music \x0e after",
      "!!!!!!!!!!!! a flood x\r\x1b\x1b[[[  \xb0\xb1\xdb\x07\x08\x09\x0c\x16\x19",
      "x\x1b[?7hHello\x1b[?25l[\x1b[1m5.20\x1b[m] \x1b[>c\x1b[5t[[x]\x1b[255B\x1b[255C\x1b[6n\x1b[0 q.",
  };
  for (const auto& [name, adjust] : switches) {
    for (const std::string& text : texts) {
      EXPECT_TRUE(receive(adjust, Line::offline, text, true) == receive(adjust, Line::offline, text, false))
          << name << ": " << text;
    }
  }
  const Adjust colours = switches[1].second;
  for (Line call : {Line::online, Line::carrierLost}) {
    for (const std::string& text : texts) {
      EXPECT_TRUE(receive(colours, call, text, true) == receive(colours, call, text, false))
          << static_cast<int>(call) << ": " << text;
    }
  }
}

}  // namespace
}  // namespace korv::testing
