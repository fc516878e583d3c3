// The scrollback ring and its viewer: what is stored, what the view shows after each key, and the
// whole-ring dump.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/machine_config.h"
#include "platform/sim/sim_machine.h"
#include "viewing/scrollback_buffer.h"
#include "viewing/scrollback_viewer.h"
#include "viewing/screen_dump.h"
#include "viewing/tests/scripted_prompts.h"

namespace korv {
namespace {

// A row whose every cell holds `c` in attribute `attr`.
std::vector<uint8_t> row(uint8_t c, uint8_t attr = 0x07) {
  // Character and attribute bytes alternate, as in text-mode video memory: 80 columns make 160
  // bytes, and the cell at index i starts at byte 2 * i.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < kScreenColumns; ++i) {
    bytes.push_back(c);
    bytes.push_back(attr);
  }
  return bytes;
}

// A ring holding `count` lines; line n (from 1) is "L" followed by n, padded.
void fill(ScrollbackBuffer& ring, int count) {
  // Numbering restarts at 1 with each call, so a second fill() stores another "L1" rather than
  // going on from the last number.
  for (int n = 1; n <= count; ++n) {
    std::vector<uint8_t> bytes = row(' ');
    const std::string text = "L" + std::to_string(n);
    for (size_t i = 0; i < text.size(); ++i) bytes[2 * i] = static_cast<uint8_t>(text[i]);
    ring.storeRow(bytes.data());
  }
}

// Reduces a screen row to its first word, such as "L17", or to "marker" for the row that separates
// newest from oldest, known by its text from column 29 on.
std::string lineName(const Screen& screen, int screenRow) {
  const std::string text = screen.rowText(screenRow);
  if (text.substr(28, 10) == "Top/bottom") return "marker";
  const size_t end = text.find(' ');
  return text.substr(0, end == std::string::npos ? text.size() : end);
}

TEST(ScrollbackBuffer, StoresTheCursorRowAndWrapsAfter400) {
  ScrollbackBuffer ring;
  ASSERT_TRUE(ring.allocate());
  ring.clear();
  Screen screen;
  // The status bar shown: the window starts at row 2, so window row 3 is screen row 4.
  screen.setWindow(1, 2, kScreenColumns, kScreenRows);
  screen.gotoXY(5, 3);
  screen.setTextAttr(0x1E);
  screen.write("row four");
  ring.storeScrollbackLine(screen);
  // Slots count from 1, so after one stored line the next free slot is 2.
  EXPECT_EQ(ring.nextSlot(), 2);
  // The text began in column 5, so its first character is at byte (5 - 1) * 2 = 8 and its
  // attribute at byte 9. The whole row is stored, not just the part that was written.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ring.slot(1)) + 8, 1), "r");
  EXPECT_EQ(ring.slot(1)[9], 0x1E);

  // With the line already stored this makes 400, which fills the last slot and brings the next one
  // back to 1.
  fill(ring, 399);
  EXPECT_EQ(ring.nextSlot(), 1);
  fill(ring, 1);  // the 401st line replaces the oldest
  EXPECT_EQ(ring.nextSlot(), 2);
  EXPECT_EQ(ring.slot(1)[0], 'L');
  EXPECT_EQ(ring.slot(1)[1], 0x07);
}

TEST(ScrollbackBuffer, DumpIsSlotOrderCharactersOnly) {
  ScrollbackBuffer ring;
  ASSERT_TRUE(ring.allocate());
  ring.clear();
  fill(ring, 402);  // slots 1 and 2 hold lines 401 and 402, slot 3 the oldest (line 3)
  const std::string dump = ring.characterDump();
  // 400 slots of 80 characters, with the attribute bytes left out.
  ASSERT_EQ(dump.size(), 32000u);
  EXPECT_EQ(dump.substr(0, 4), "L401");
  EXPECT_EQ(dump.substr(80, 4), "L402");
  EXPECT_EQ(dump.substr(160, 3), "L3 ");
  EXPECT_EQ(dump.find('\n'), std::string::npos);

  ScrollbackBuffer empty;
  ASSERT_TRUE(empty.allocate());
  empty.clear();
  // Slots never written are dumped as zero bytes, not spaces, and the size does not depend on how
  // many lines are stored.
  EXPECT_EQ(empty.characterDump(), std::string(32000, '\0'));
}

// A cleared ring and a screen for the viewer. A test fills the ring before open(), sends keys, and
// compares view(), the 23 rows between the title and the key line, with the names from expected().
class ScrollbackViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ring.allocate());
    ring.clear();
  }
  // The names of the lines in view rows 2 to 24.
  std::vector<std::string> view() const {
    std::vector<std::string> names;
    for (int r = 2; r <= 24; ++r) names.push_back(lineName(screen, r));
    return names;
  }
  // For example, expected(449) gives L427 to L449. It counts straight through and knows no marker,
  // so it fits only views that do not cross from newest to oldest.
  std::vector<std::string> expected(int newestShown, int count = 23) const {
    // Consecutive lines ending with L<newestShown>, as names.
    std::vector<std::string> names;
    for (int n = newestShown - count + 1; n <= newestShown; ++n) names.push_back("L" + std::to_string(n));
    return names;
  }
  ScrollbackBuffer ring;
  Screen screen;
};

TEST_F(ScrollbackViewerTest, OpensOnTheLinesBeforeTheNewestWithItsFrame) {
  fill(ring, 450);
  screen.setWindow(1, 2, kScreenColumns, kScreenRows);
  screen.write("terminal text");
  const int x = screen.whereX();
  ScrollbackViewer viewer(screen, ring);
  viewer.open();
  EXPECT_EQ(view(), expected(449));  // 24th-newest to 2nd-newest
  EXPECT_EQ(screen.rowText(1).substr(29, 24), "Korvalin Plus Scrollback");
  EXPECT_EQ(screen.attrAt(1, 1), 0x79);
  EXPECT_EQ(screen.rowText(25, 9, 71), "Up, Down, Page Up, Page Down, Mousequote, Escape, ALT L, ALT C ");
  EXPECT_EQ(screen.charAt(79, 25), 176);
  EXPECT_EQ(screen.charAt(80, 25), ' ');  // 79 characters only

  viewer.handleKey(Key{0, scan::kDown});
  EXPECT_EQ(view(), expected(450));
  // The caller hands over the window to set again; the covered text and the cursor column must
  // come back as they were before open().
  viewer.close(TextWindow{1, 2, kScreenColumns, kScreenRows});
  EXPECT_EQ(screen.rowText(2).substr(0, 13), "terminal text");
  EXPECT_EQ(screen.whereX(), x);
  EXPECT_EQ(screen.window().top, 2);
}

TEST_F(ScrollbackViewerTest, MarkerBetweenNewestAndOldest) {
  // Exactly full: the newest line is in slot 400 and the oldest in slot 1, so the marker belongs
  // between those two.
  fill(ring, 400);
  ScrollbackViewer viewer(screen, ring);
  viewer.open();
  // Down past the newest: the marker and the oldest line come in with one key.
  viewer.handleKey(Key{0, scan::kDown});
  // The view opens one line short of the newest, so the first Down only brings in L400.
  EXPECT_EQ(view().back(), "L400");
  viewer.handleKey(Key{0, scan::kDown});
  EXPECT_EQ(view()[21], "marker");
  EXPECT_EQ(view()[22], "L1");
  // Entry 21 of view() is screen row 23, because the view starts at row 2. Columns 1 and 80 are
  // checked to show that the marker's colour fills the whole row.
  EXPECT_EQ(screen.attrAt(1, 23), ScrollbackViewer::kMarkerAttr);
  EXPECT_EQ(screen.attrAt(80, 23), ScrollbackViewer::kMarkerAttr);

  // Up past the oldest: the marker comes in above it, then the newest.
  ScrollbackViewer top(screen, ring);
  top.open();
  // The view opens with L377 at the top; 16 pages of 23 steps are 368 lines up, which leaves L9
  // there. The single steps below count from that line, hence the ASSERT.
  for (int i = 0; i < 16; ++i) top.handleKey(Key{'I', 0});  // Page Up as "I"
  ASSERT_EQ(view()[0], "L9");
  for (int i = 0; i < 7; ++i) top.handleKey(Key{0, scan::kUp});
  EXPECT_EQ(view()[0], "L2");
  top.handleKey(Key{'H', 0});
  EXPECT_EQ(view()[0], "marker");
  EXPECT_EQ(view()[1], "L1");
  top.handleKey(Key{0, scan::kUp});
  EXPECT_EQ(view()[0], "L400");
  EXPECT_EQ(view()[1], "marker");
}

TEST_F(ScrollbackViewerTest, EmptyRingShowsBlackRowsAndTheMarkerAboveSlotOne) {
  ScrollbackViewer viewer(screen, ring);
  viewer.open();
  // Cleared slots hold attribute 0, black on black.
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(screen.attrAt(1, r), 0) << r;
  // 17 pages are 391 steps, nearly a full turn of the 400 slots. The check asks only that the
  // marker is somewhere in view, not in which row.
  for (int i = 0; i < 17; ++i) viewer.handleKey(Key{0, scan::kPgUp});
  bool markerSeen = false;
  for (int r = 2; r <= 24; ++r) markerSeen |= lineName(screen, r) == "marker";
  EXPECT_TRUE(markerSeen);
}

TEST_F(ScrollbackViewerTest, UpAndDownAreSymmetricAndPagesAre23Steps) {
  fill(ring, 400);
  ScrollbackViewer viewer(screen, ring);
  viewer.open();
  const std::vector<std::string> opened = view();
  for (int i = 0; i < 5; ++i) viewer.handleKey(Key{0, scan::kUp});
  EXPECT_EQ(view(), expected(394));
  for (int i = 0; i < 5; ++i) viewer.handleKey(Key{'P', 0});
  EXPECT_EQ(view(), opened);
  viewer.handleKey(Key{0, scan::kPgUp});
  // A page moves by the full height of the view: L354 to L376 are shown, with no line in common
  // with the opening page L377 to L399.
  EXPECT_EQ(view(), expected(399 - 23));
  viewer.handleKey(Key{'Q', 0});  // Page Down as "Q"
  EXPECT_EQ(view(), opened);
}

TEST_F(ScrollbackViewerTest, KeysByTheirValueAlone) {
  struct Case {
    Key key;
    ScrollbackCommand command;
  };
  // The letters are the characters whose codes equal the scan codes: Up is scan code 72, which is
  // also "H". Lower-case "h" has another value and so leaves the viewer, as does a key with no
  // command, such as End.
  const Case cases[] = {
      {{0, scan::kUp}, ScrollbackCommand::up},          {{'H', 0}, ScrollbackCommand::up},
      {{0, scan::kDown}, ScrollbackCommand::down},      {{'P', 0}, ScrollbackCommand::down},
      {{0, scan::kPgUp}, ScrollbackCommand::pageUp},    {{'I', 0}, ScrollbackCommand::pageUp},
      {{0, scan::kPgDn}, ScrollbackCommand::pageDown},  {{'Q', 0}, ScrollbackCommand::pageDown},
      {{0, scan::altLetter('L')}, ScrollbackCommand::dumpScreen}, {{'&', 0}, ScrollbackCommand::dumpScreen},
      {{0, scan::altLetter('C')}, ScrollbackCommand::dumpRing},   {{'.', 0}, ScrollbackCommand::dumpRing},
      {{27, 0}, ScrollbackCommand::leave},              {{'h', 0}, ScrollbackCommand::leave},
      {{0, scan::kEnd}, ScrollbackCommand::leave},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scrollbackCommand(c.key), c.command) << int(c.key.ch) << "/" << int(c.key.scan);
}

// Only three lines are stored, yet a dump is still 32000 bytes because it covers every slot.
class RingDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ring.allocate());
    ring.clear();
    fill(ring, 3);
  }
  TempDir dir;
  MachineConfig config;
  DosFiles files{config, dir.path()};
  ScrollbackBuffer ring;
  test::ScriptedPrompts prompts;
};

TEST_F(RingDumpTest, NewAppendOverwriteAndExit) {
  struct Case {
    const char* existing;  // nullptr: no file
    std::vector<std::string> answers;
    size_t size;
    bool leaves;
  };
  // The case without a file must come first, as the directory is empty only until then. 32003 is
  // the old 3 bytes plus the dump.
  const Case cases[] = {
      {nullptr, {"ring.txt"}, 32000, false},
      {"old", {"ring.txt", "a"}, 32003, false},
      {"old", {"RING.TXT", ""}, 32000, false},   // empty: overwrite
      {"old", {"ring.txt", "Y"}, 32000, false},  // any other answer overwrites
      {"old", {"ring.txt", "x"}, 3, true},
      {"old", {""}, 3, false},                   // no name: back to the viewer
  };
  for (const Case& c : cases) {
    if (c.existing) dir.write("ring.txt", c.existing);
    prompts.answers.assign(c.answers.begin(), c.answers.end());
    // True tells the caller to leave the viewer as well; of these cases only "x" does that.
    EXPECT_EQ(dumpWholeRing(prompts, files, ring), c.leaves);
    const std::string written = dir.read("ring.txt");
    EXPECT_EQ(written.size(), c.size) << c.answers.back();
    if (c.size == 32003) {
      // The dump follows the old content directly, with no line end between them.
      EXPECT_EQ(written.substr(0, 5), "oldL1");
    }
    EXPECT_TRUE(prompts.messages.empty());
  }
  // The prompts are not reset between cases, so questions pile up: entry 0 is the first case's
  // only question, entries 1 and 2 are the second case's name and file-exists questions.
  EXPECT_EQ(prompts.questions[0], "File to dump entire scrollback to? ");
  EXPECT_EQ(prompts.questions[2], "File already exists: [A]ppend, [O]verwrite, or E[X]it?");
}

TEST_F(RingDumpTest, AFailedWriteIsAMessage) {
  // The device already exists, so a second answer is needed to choose overwriting before the write
  // can fail.
  prompts.answers = {"/dev/full", "o"};
  // A failed write returns false, so the user stays in the viewer.
  EXPECT_FALSE(dumpWholeRing(prompts, files, ring));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "Cannot write /dev/full: No space left on device");
}

}  // namespace
}  // namespace korv
