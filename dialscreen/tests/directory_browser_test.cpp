/*
 * Feeds keys and mouse rows to a DirectoryBrowser and checks its answers: an ordered list of
 * actions for the caller to carry out, the current entry and the state it is left in. Since the
 * work comes back as actions, these tests need no directory file, modem or editor, and just the
 * echo test uses a Screen. Typed digits gather into an entry number from 1 to 300 before the
 * current entry moves. Once Enter has asked for a dial, the browser waits in the dialing state
 * until dialEnded reports the outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialscreen/directory_browser.h"
#include "platform/screen.h"

namespace korv {
namespace {

// A Key carries a character or a scan code, with 0 in the field that does not apply.
Key ch(char c) { return Key{static_cast<uint8_t>(c), 0}; }
Key ext(uint8_t scanCode) { return Key{0, scanCode}; }
const Key kEnterKey = ch('\r');

std::vector<std::string> described(const std::vector<BrowserAction>& actions) {
  std::vector<std::string> out;
  for (const BrowserAction& a : actions) out.push_back(describe(a));
  return out;
}

// A browser whose current entry is n, reached the way a user would: typing it.
DirectoryBrowser at(int n) {
  DirectoryBrowser b;
  std::string digits = std::to_string(n);
  for (char d : digits) (void)b.key(ch(d));
  // The third digit completes a number by itself. An Enter after it would reach the list and dial
  // the entry, so just the shorter numbers get one.
  if (digits.size() < 3) (void)b.key(kEnterKey);
  EXPECT_EQ(b.current(), n);
  return b;
}

// Arrows wrap between 1 and 300, while a page moves 15 entries and stops at the end: 17 goes up to
// 2, 16 to 1, and 15 is held at 1 instead of reaching 0. Keys without a meaning keep the entry but
// still answer with a redraw.
TEST(DirectoryBrowser, MovesWrapAndStopAtTheEnds) {
  struct Case {
    int from;
    Key key;
    int to;
  } cases[] = {
      {1, ext(scan::kUp), 300},   {2, ext(scan::kUp), 1},      {300, ext(scan::kDown), 1},
      {299, ext(scan::kDown), 300}, {10, ext(scan::kPgUp), 1},  {15, ext(scan::kPgUp), 1},
      {16, ext(scan::kPgUp), 1},  {17, ext(scan::kPgUp), 2},   {290, ext(scan::kPgDn), 300},
      {286, ext(scan::kPgDn), 300}, {285, ext(scan::kPgDn), 300}, {284, ext(scan::kPgDn), 299},
      {40, ch('x'), 40},          {40, ext(scan::kF1), 40},
  };
  for (const Case& c : cases) {
    DirectoryBrowser b = at(c.from);
    EXPECT_EQ(described(b.key(c.key)), std::vector<std::string>{"redraw"}) << c.from;
    EXPECT_EQ(b.current(), c.to) << "from " << c.from << " scan " << int(c.key.scan);
  }
}

// A number is judged at its third digit or at Enter. Both 301 and 0 are out of range, so the echo
// is blanked with a bell and entry 40 stays. Leading zeros count as digits: 009 is complete
// without Enter and means 9.
TEST(DirectoryBrowser, EntryNumberInput) {
  struct Case {
    std::vector<Key> keys;
    int current;  // from 40
    // Answers to the final key alone, as the loop below overwrites those of the earlier ones.
    std::vector<std::string> lastActions;
  } cases[] = {
      {{ch('2'), ch('5'), kEnterKey}, 25, {"redraw"}},
      {{ch('3'), ch('0'), ch('1')}, 40, {"write cursor c14 '1'", "write cursor '\\b\\b\\b   \\a'", "redraw"}},
      {{ch('0'), kEnterKey}, 40, {"write cursor '\\b\\b\\b   \\a'", "redraw"}},
      {{ch('3'), ch('0'), ch('0')}, 300, {"write cursor c14 '0'", "redraw"}},
      {{ch('7'), kEnterKey}, 7, {"redraw"}},
      // Other keys are passed over while typing, extended ones too (Alt-B's scan code is "0").
      {{ch('1'), ch('x'), ext(0x30), ch('2'), kEnterKey}, 12, {"redraw"}},
      {{ch('0'), ch('0'), ch('9')}, 9, {"write cursor c14 '9'", "redraw"}},
  };
  for (const Case& c : cases) {
    DirectoryBrowser b = at(40);
    std::vector<BrowserAction> last;
    for (Key k : c.keys) last = b.key(k);
    EXPECT_EQ(b.current(), c.current);
    EXPECT_EQ(described(last), c.lastActions);
    EXPECT_EQ(b.state(), DirectoryState::browsing);
  }
}

TEST(DirectoryBrowser, NumberEchoIsErasedWithABell) {
  DirectoryBrowser b;
  Screen screen;
  int bells = 0;
  screen.onBell = [&] { ++bells; };
  for (Key k : {ch('3'), ch('0'), ch('1')}) {
    for (const BrowserAction& a : b.key(k)) {
      // The redraw that follows a refused number is not carried out here, so the blanks checked
      // below come from the write itself.
      if (a.kind == BrowserAction::Kind::write) applyScreenWrite(screen, a.write);
    }
  }
  // Three backspaces go back to column 38 and three blanks then cover the digits; the backspaces
  // alone would leave 301 visible.
  EXPECT_EQ(screen.rowText(1, 38, 40), "   ");
  EXPECT_EQ(screen.attrAt(38, 1) & 0x0F, 14);
  EXPECT_EQ(bells, 1);
}

TEST(DirectoryBrowser, KeysThatLeaveTheList) {
  struct Case {
    Key key;
    std::vector<std::string> actions;
    DirectoryState state;
  } cases[] = {
      {ch(27), {"close"}, DirectoryState::closed},
      {ch('S'), {"run RINGBOOK.EXE /S", "redraw"}, DirectoryState::browsing},
      {ch('s'), {"run RINGBOOK.EXE /S", "redraw"}, DirectoryState::browsing},
      {ext(scan::altLetter('E')), {"run ringbook.exe 007 (unreported)", "redraw"}, DirectoryState::browsing},
      {kEnterKey, {"dial 7"}, DirectoryState::dialing},
  };
  for (const Case& c : cases) {
    DirectoryBrowser b = at(7);
    EXPECT_EQ(described(b.key(c.key)), c.actions);
    EXPECT_EQ(b.state(), c.state);
  }
  // The entry number is padded with zeros to three digits.
  EXPECT_EQ(startRingbookForEntry(300).commandLine, "300");
  EXPECT_EQ(startRingbookForEntry(12).commandLine, "012");
}

TEST(DirectoryBrowser, SpaceSwitchesTheView) {
  DirectoryBrowser b;
  EXPECT_EQ(described(b.key(ch(' '))), std::vector<std::string>{"redraw"});
  EXPECT_TRUE(b.moreView());
  (void)b.key(ch(' '));
  EXPECT_FALSE(b.moreView());
}

// A failed dial goes back to the list and a successful one closes it. The second Enter is needed
// because dialEnded(false) has already ended the dialing state.
TEST(DirectoryBrowser, DialOutcome) {
  DirectoryBrowser b = at(7);
  (void)b.key(kEnterKey);
  EXPECT_TRUE(b.key(ch('x')).empty());  // the dialer has the keys now
  EXPECT_EQ(described(b.dialEnded(false)), std::vector<std::string>{"redraw"});
  EXPECT_EQ(b.state(), DirectoryState::browsing);
  (void)b.key(kEnterKey);
  EXPECT_EQ(described(b.dialEnded(true)), std::vector<std::string>{"close"});
  EXPECT_EQ(b.state(), DirectoryState::closed);
}

// A row is 8 pixels high and row 11 holds the current entry, so a click on row r picks current + r
// - 11: pixel 31 is row 4, and from 20 that gives 13. Targets outside 1 to 300 leave the entry as
// it was.
TEST(DirectoryBrowser, MouseRows) {
  struct Case {
    int current, pixelY, to;
  } cases[] = {
      {20, 10 * 8, 20},      // row 11, the bar
      {20, 3 * 8 + 7, 13},   // row 4, the first listed entry (any pixel of the cell)
      {20, 17 * 8, 27},      // row 18, the last
      {20, 2 * 8, 12},       // row 3, the upper double line: 8 up
      {20, 18 * 8, 28},      // row 19, the lower one: 8 down
      {20, 1 * 8, 20},       // row 2, the title
      {20, 19 * 8, 20},      // row 20, the help
      {1, 4 * 8, 1},         // an entry before 1
      {300, 12 * 8, 300},    // an entry after 300
      {5, 6 * 8, 1},         // row 7 from 5: entry 1
  };
  for (const Case& c : cases) {
    DirectoryBrowser b = at(c.current);
    EXPECT_EQ(described(b.click(c.pixelY)), std::vector<std::string>{"redraw"});
    EXPECT_EQ(b.current(), c.to) << c.current << " " << c.pixelY;
  }
}

}  // namespace
}  // namespace korv
