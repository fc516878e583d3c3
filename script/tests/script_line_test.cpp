// The script language's lines: how a file becomes lines, and which command a line is.
#include <gtest/gtest.h>

#include "script/script_line.h"

namespace korv {
namespace {

TEST(ScriptLines, EveryLineEndCountsAndLongLinesAreCut) {
  std::string longLine(300, 'x');
  EXPECT_EQ(splitScriptLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // Empty lines count (GOTO numbers every line); a last line end adds no line.
  EXPECT_EQ(splitScriptLines("\r\n\r\nx\r\n"), (std::vector<std::string>{"", "", "x"}));
  EXPECT_TRUE(splitScriptLines("").empty());
  std::vector<std::string> cut = splitScriptLines(longLine + "\r\nnext");
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0], std::string(255, 'x'));
  EXPECT_EQ(cut[1], "next");
}

TEST(ScriptLines, TheCommandTable) {
  using K = ScriptCommandKind;
  struct Case {
    const char* line;
    K kind;
    const char* text = "";
    char ifChar = 0;
    int gotoLine = 1;
  } cases[] = {
      {"; WAIT x", K::comment},
      {"endif", K::endIf},
      {"EndIf later", K::endIf},
      {"IF Y", K::ifAnswer, "", 'Y'},
      {"if y", K::ifAnswer, "", 'Y'},
      {"IF ", K::ifAnswer, "", 0},  // no fourth character
      {"IFY", K::none},             // the blank belongs to the word
      {"HALF", K::half},
      {"full duplex", K::full},
      {"WAITCONNECT", K::waitConnect},
      {"waitcarrier", K::waitConnect},  // five letters decide
      {"WAITX", K::none},
      {"DELAY", K::delay},
      {"delay", K::none},  // DELAY only in capitals, and only as the whole line
      {"DELAY 5", K::none},
      {"GOTO 3", K::gotoLine, "", 0, 3},
      {"goto 9", K::gotoLine, "", 0, 9},
      {"GOTO 12", K::gotoLine, "", 0, 1},  // one digit is read
      {"GOTO A", K::gotoLine, "", 0, 1},   // a non-digit counts as 1
      {"GOTO 0", K::gotoLine, "", 0, 1},
      {"GOTO ", K::gotoLine, "", 0, 1},
      {"SEND myname^M", K::send, "myname^M"},
      {"send ", K::send, ""},
      {"WAIT ogin:", K::wait, "ogin:"},
      {"wait Name: ", K::wait, "Name: "},  // the trailing blank is part of the text
      {"HANGUP", K::hangup},
      {"PROMPT", K::prompt},
      {"STRIN", K::string},
      {"string", K::string},
      {" SEND x", K::none},  // column 1 only
      {"LOGIN:", K::none},
      {"", K::none},
  };
  for (const Case& c : cases) {
    ScriptCommand got = parseScriptLine(c.line);
    EXPECT_EQ(got.kind, c.kind) << c.line;
    EXPECT_EQ(got.text, c.text) << c.line;
    EXPECT_EQ(got.ifChar, c.ifChar) << c.line;
    EXPECT_EQ(got.gotoLine, c.gotoLine) << c.line;
  }
}

}  // namespace
}  // namespace korv
