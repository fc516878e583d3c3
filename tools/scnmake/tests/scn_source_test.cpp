// The data-file builder: colour marks, glyphs and padding of screens; the KEYWORDS.DAT bytes; and
// the mistakes in a source that it refuses rather than build a file the terminal would misread.
#include <gtest/gtest.h>

#include <string>

#include "tools/scnmake/scn_source.h"

namespace korv::scnmake {
namespace {

uint8_t charAt(const VideoMemory& v, int column, int row) { return v[static_cast<size_t>(((row - 1) * 80 + column - 1) * 2)]; }
uint8_t attrAt(const VideoMemory& v, int column, int row) { return v[static_cast<size_t>(((row - 1) * 80 + column - 1) * 2 + 1)]; }

TEST(ScreenSource, MarksGlyphsAndPadding) {
  std::string error;
  auto video = screenFromSource("{1E}A{white}B{{\n{yellow on red}═\n", error);
  ASSERT_TRUE(video) << error;
  struct Cell {
    int column, row;
    uint8_t ch, attr;
  } cells[] = {
      {1, 1, 'A', 0x1E},
      {2, 1, 'B', 0x1F},   // a foreground alone keeps the background
      {3, 1, '{', 0x1F},
      {80, 1, ' ', 0x1F},  // the row is filled in the attribute at its end
      {1, 2, 0xCD, 0x4E},  // UTF-8 box drawing to the PC's glyph
      {1, 25, ' ', 0x4E},  // missing rows are blank in the last attribute
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(charAt(*video, c.column, c.row), c.ch) << c.column << "," << c.row;
    EXPECT_EQ(attrAt(*video, c.column, c.row), c.attr) << c.column << "," << c.row;
  }
}

TEST(ScreenSource, RefusesWhatTheScreenCannotHold) {
  struct Case {
    std::string source;
    std::string error;
  } cases[] = {
      {std::string(81, 'x'), "row 1: wider than 80 columns"},
      {"\n{pink}x", "row 2: unknown colour mark {pink}"},
      {"{white on yellow}", "row 1: unknown colour mark {white on yellow}"},  // bright background
      {"{1E", "row 1: unknown colour mark {1E"},
      {"\u4e2d", "row 1: U+20013 has no glyph in the PC character set"},
      {std::string(26, '\n'), "more than 25 rows"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(screenFromSource(c.source, error)) << c.source;
    EXPECT_EQ(error, c.error) << c.source;
  }
  std::string error;
  EXPECT_TRUE(screenFromSource(std::string(80, 'x') + "\n", error)) << error;
}

TEST(KeywordSource, HeadersTextAndEnds) {
  std::string error;
  auto bytes = keywordsFromSource("# a comment\n@MODEM\n@ALT-K\nThe modem.\n\n  indented ─\n@@\n\n@X\ny\n@@\n", error);
  ASSERT_TRUE(bytes) << error;
  EXPECT_EQ(*bytes, "\x14MODEM\r\n\x14" "ALT-K\r\nThe modem.\r\n\r\n  indented \xC4\r\n\x18\r\n\x14X\r\ny\r\n\x18\r\n");
}

TEST(KeywordSource, RefusesEntriesTheSearchWouldMisread) {
  std::string sixteenLines;
  for (int i = 0; i < 16; ++i) sixteenLines += "x\n";
  struct Case {
    std::string source;
    std::string error;
  } cases[] = {
      {"@Modem\nx\n@@\n", "line 1: a header must be capital letters (ASCII)"},
      {"@MODEM\n@@\n", "line 2: an entry without text"},
      {"@MODEM\nx\n", "the last entry has no end (@@)"},
      {"stray\n", "line 1: text outside an entry"},
      {"@@\n", "line 1: an end without an entry"},
      {"@A\nx\n@B\n", "line 3: a header inside an entry's text (end the entry with @@ first)"},
      {"@A\n" + std::string(77, 'x') + "\n@@\n", "line 2: wider than the 76 columns of the text window"},
      {"@A\n" + sixteenLines + "@@\n", "line 17: an entry longer than the 15 rows of the text window"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(keywordsFromSource(c.source, error)) << c.source;
    EXPECT_EQ(error, c.error) << c.source;
  }
}

}  // namespace
}  // namespace korv::scnmake
