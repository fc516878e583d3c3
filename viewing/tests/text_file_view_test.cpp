// The file viewer's pages on its own screen state, the end-of-file mark, and the SAUCE record.

#include <gtest/gtest.h>

#include <string>

#include "platform/sim/fixtures.h"
#include "platform/dos_files.h"
#include "viewing/file_ice_colours.h"
#include "viewing/sauce_record.h"
#include "viewing/text_file_view.h"

namespace korv {
namespace {

// Differs from the prompt's light green (10) and from the terminal's foreground (15), so a check
// can tell which of the three is in force.
constexpr int kViewerColor = 3;

// Gives the terminal a window, colour and cursor position that the tests can recognise, then runs
// bytes through a TextFileView the way a caller would, with one fixed key as the answer to each
// pause.
class TextFileViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    terminal.write("status");
    terminal.setWindow(1, 2, kScreenColumns, kScreenRows);
    terminal.setTextAttr(0x1F);
    terminal.gotoXY(7, 9);
  }
  // Feeds `bytes`, answering each pause with `key`; the number of pauses, and how it ended.
  struct Run {
    int pauses = 0;
    size_t pausedAt = 0;  // bytes fed at the first pause
    bool ended = false;   // end reached (Ctrl-Z or the end of the bytes), not quit
  };
  // Stops early on Ctrl-Z or when answer() returns false. Only the quit leaves ended false;
  // running out of bytes counts as the end. finish() is not called, so a test that wants the
  // closing line must call it.
  Run feed(TextFileView& view, const std::string& bytes, Key key = {'c', 0}) {
    Run run;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const TextFileView::Fed fed = view.feed(static_cast<uint8_t>(bytes[i]));
      if (fed == TextFileView::Fed::end) {
        run.ended = true;
        return run;
      }
      if (fed == TextFileView::Fed::pause) {
        // Only the first pause is recorded, as a count of bytes that includes the one that caused
        // it.
        if (run.pauses++ == 0) run.pausedAt = i + 1;
        if (!view.answer(key)) return run;
      }
    }
    run.ended = true;
    return run;
  }
  Screen terminal;
};

TEST_F(TextFileViewTest, PagesEvery23LinesOr23TimesEightyBytes) {
  std::string lines;
  for (int i = 1; i <= 50; ++i) lines += "line " + std::to_string(i) + "\r\n";
  struct Case {
    std::string bytes;
    Key key;
    int pauses;
    size_t pausedAt;
    bool ended;
  };
  const Case cases[] = {
      {lines, {'C', 0}, 2, lines.find("line 24"), true},
      {lines, {'n', 0}, 1, lines.find("line 24"), true},    // nonstop after the first page
      {lines, {'Q', 0}, 1, lines.find("line 24"), false},   // quit at once
      {std::string(23 * 80 * 2 + 5, 'x'), {' ', 0}, 2, 23 * 80, true},
  };
  for (const Case& c : cases) {
    // A new view for each case, because the line count and the nonstop choice stay with the view.
    TextFileView view(terminal, kViewerColor);
    const Run run = feed(view, c.bytes, c.key);
    EXPECT_EQ(run.pauses, c.pauses) << int(c.key.ch);
    EXPECT_EQ(run.pausedAt, c.pausedAt) << int(c.key.ch);
    EXPECT_EQ(run.ended, c.ended) << int(c.key.ch);
  }
}

TEST_F(TextFileViewTest, PausePromptInLightGreenThenTheViewerColour) {
  TextFileView view(terminal, kViewerColor);
  std::string page;
  for (int i = 0; i < 23; ++i) page += "x\r\n";
  // Everything but the final line feed: 22 lines are counted and the last carriage return does not
  // count, so the pause has to come with the next byte.
  EXPECT_EQ(feed(view, page.substr(0, page.size() - 1)).pauses, 0);
  EXPECT_EQ(view.feed('\n'), TextFileView::Fed::pause);
  const Screen& s = view.screen();
  // The prompt is still on the cursor's row, because the line break after it is written only by
  // answer().
  const int row = s.cursorRow();
  EXPECT_EQ(s.rowText(row, 1, 29), "[N]onstop, [Q]uit, [C]ontinue");
  EXPECT_EQ(s.attrAt(1, row) & 0x0F, 10);
  // The colour is set back as soon as the prompt is written, before any answer. The mask drops the
  // background, which the view took from the terminal.
  EXPECT_EQ(s.textAttr() & 0x0F, kViewerColor);
  view.finish(true);
  EXPECT_EQ(s.textAttr() & 0x0F, 10);
}

TEST_F(TextFileViewTest, AnsiOnItsOwnScreenStateLeavesTheTerminalAlone) {
  const VideoMemory before = terminal.video();
  TextFileView view(terminal, kViewerColor);
  // Colours, a cursor move, a cursor-position query and a sequence the file leaves open.
  feed(view, "\x1b[1;31mRed\x1b[5;10HAt\x1b[6n\x1b[3");
  const Screen& s = view.screen();
  EXPECT_EQ(s.rowText(1, 1, 6), "status");  // the status line of the copy is kept
  // The first character goes to screen row 2, where the window copied from the terminal begins.
  EXPECT_EQ(s.charAt(1, 2), 'R');
  // Background 1 comes from the terminal's 0x1F; red (4) plus bright (8) gives foreground 12,
  // hence 0x1C.
  EXPECT_EQ(s.attrAt(1, 2), 0x1C);  // bright red on the terminal's blue
  EXPECT_EQ(s.rowText(6, 10, 11), "At");  // row 5 of the window
  EXPECT_EQ(terminal.video(), before);
  EXPECT_EQ(terminal.textAttr(), 0x1F);
  EXPECT_EQ(terminal.whereX(), 7);
  EXPECT_EQ(terminal.whereY(), 9);

  // Shown on a different screen, to see that contents and cursor position are both carried over by
  // showOn().
  Screen shown;
  view.showOn(shown);
  EXPECT_EQ(shown.video(), s.video());
  EXPECT_EQ(shown.cursorRow(), s.cursorRow());
  EXPECT_EQ(shown.cursorColumn(), s.cursorColumn());
}

TEST_F(TextFileViewTest, CtrlZEndsTheViewBeforeTheSauceRecord) {
  KORV_SKIP_WITHOUT_FIXTURES();
  const auto bytes = readFileBytes(test::fixturePath("ansi/ansilove/bs-ansilove.ans"));
  ASSERT_TRUE(bytes);
  TextFileView view(terminal, kViewerColor);
  // "n" at the first pause lets the rest run through, so what is checked is the screen as the file
  // leaves it.
  const Run run = feed(view, *bytes, Key{'n', 0});
  EXPECT_TRUE(run.ended);
  for (int row = 1; row <= kScreenRows; ++row)
    EXPECT_EQ(view.screen().rowText(row).find("SAUCE"), std::string::npos) << row;

  TextFileView plain(terminal, kViewerColor);
  feed(plain, std::string("text\x1a") + "SAUCE00 after the mark");
  // The blank after "text" shows that nothing behind the Ctrl-Z was written.
  EXPECT_EQ(plain.screen().rowText(2, 1, 5), "text ");
}

TEST_F(TextFileViewTest, IceColoursWhileArtThatAsksForThemIsShown) {
  KORV_SKIP_WITHOUT_FIXTURES();
  struct Case {
    const char* name;
    // The terminal's mode before the view is made, and the mode expected while the file is shown.
    bool before, during;
  } cases[] = {
      {"bs-ansilove.ans", false, true},  // the record's iCE flag
      {"bs-ansilove.ans", true, true},
      {"n-silove.ans", false, false},    // a record without the flag leaves the mode
      {"n-silove.ans", true, true},
      {"cl!-al02.ans", false, false},    // no record
  };
  for (const Case& c : cases) {
    const std::string path = test::fixturePath(std::string("ansi/ansilove/") + c.name);
    const auto bytes = readFileBytes(path);
    ASSERT_TRUE(bytes) << c.name;
    // Must be set before the view is constructed, since the constructor copies the mode.
    terminal.setIceColours(c.before);
    {
      TextFileView view(terminal, kViewerColor);
      // Declared after the view, so it is destroyed first, while the view it was given still
      // exists. The end of this block puts the old mode back, which the check after it relies on.
      FileIceColours ice(view, terminal, path);
      EXPECT_EQ(terminal.iceColours(), c.during) << c.name << c.before;
      feed(view, *bytes, Key{'n', 0});
      view.showOn(terminal);
      // showOn() copies the view's own mode to the terminal, so this holds only if the view was
      // switched along with it.
      EXPECT_EQ(terminal.iceColours(), c.during) << c.name << c.before;
    }
    EXPECT_EQ(terminal.iceColours(), c.before) << c.name << " not put back";
  }
}

TEST_F(TextFileViewTest, AModeTheFileSwitchesLastsUntilTheViewEnds) {
  for (bool before : {false, true}) {
    terminal.setIceColours(before);
    {
      TextFileView view(terminal, kViewerColor);
      // Without a path there is no record to read, so only the sequences in the text can change
      // the mode.
      FileIceColours ice(view, terminal, std::nullopt);
      // Sequence 33 with "h" turns iCE colours on and with "l" off; each round picks the one that
      // reverses the starting mode.
      feed(view, before ? "\x1b[?33lblinks" : "\x1b[?33hbright");
      EXPECT_EQ(terminal.iceColours(), before) << "the user's screen changes at showOn only";
      view.showOn(terminal);
      EXPECT_EQ(terminal.iceColours(), !before);
    }
    EXPECT_EQ(terminal.iceColours(), before);
  }
}

TEST(SauceRecord, FixturesIceFlag) {
  KORV_SKIP_WITHOUT_FIXTURES();
  // No value means that no record is expected, which is not the same as a record whose flag is
  // off.
  const std::pair<const char*, std::optional<bool>> cases[] = {
      {"bs-ansilove.ans", true},
      {"n-silove.ans", false},
      {"cl!-al02.ans", std::nullopt},  // no record
  };
  for (const auto& [name, ice] : cases) {
    const auto sauce = readSauceRecord(test::fixturePath(std::string("ansi/ansilove/") + name));
    // Both must agree on whether there is a record before the expected flag is read below.
    ASSERT_EQ(sauce.has_value(), ice.has_value()) << name;
    if (sauce) {
      EXPECT_EQ(sauce->iceColours(), *ice) << name;
      EXPECT_EQ(sauce->dataType, SauceRecord::kCharacterData);
    }
  }
}

TEST(SauceRecord, Fields) {
  // Builds a 128-byte record behind a short text and a Ctrl-Z. The title is padded with spaces and
  // the author with zero bytes, so the checks cover the trimming of both.
  auto record = [](uint8_t dataType, uint8_t flags) {
    std::string r = "SAUCE00" + std::string("Title") + std::string(30, ' ') + "Author" + std::string(14, '\0') +
                    std::string(20, ' ') + "19940615";
    // The length is given because the string contains zero bytes, which would otherwise end it.
    // The low byte comes first: 0x2710 is 10000.
    r += std::string("\x10\x27\x00\x00", 4);  // 10000
    r += static_cast<char>(dataType);
    r += '\x01';
    // Four 16-bit values, low byte first: 0x50 is 80 and 0x19 is 25, the other two are zero.
    r += std::string("\x50\x00\x19\x00\x00\x00\x00\x00", 8);
    r += '\x00';
    r += static_cast<char>(flags);
    r += std::string(22, '\0');
    return "art\x1a" + r;
  };
  // 0x13 has bit 0 set along with others; 0x12 below lacks just that bit and must give false, so
  // bit 0 alone decides.
  const auto sauce = parseSauceRecord(record(1, 0x13));
  ASSERT_TRUE(sauce);
  EXPECT_EQ(sauce->title, "Title");
  EXPECT_EQ(sauce->author, "Author");
  EXPECT_EQ(sauce->group, "");
  EXPECT_EQ(sauce->date, "19940615");
  EXPECT_EQ(sauce->fileSize, 10000u);
  EXPECT_EQ(sauce->typeInfo[0], 80);
  EXPECT_EQ(sauce->typeInfo[1], 25);
  EXPECT_TRUE(sauce->iceColours());

  EXPECT_TRUE(parseSauceRecord(record(5, 1))->iceColours());   // binary text
  EXPECT_FALSE(parseSauceRecord(record(2, 1))->iceColours());  // a bitmap has no such flag
  EXPECT_FALSE(parseSauceRecord(record(1, 0x12))->iceColours());
  // One byte short of a full record.
  EXPECT_FALSE(parseSauceRecord(std::string(127, 'S')));
  std::string wrongVersion = record(1, 1);
  // The record is the last 128 bytes, and offset 6 in it is the second version digit after
  // "SAUCE", so the version becomes "01" and the record is refused.
  wrongVersion[wrongVersion.size() - 128 + 6] = '1';
  EXPECT_FALSE(parseSauceRecord(wrongVersion));
}

}  // namespace
}  // namespace korv
