/*
 * Checks how the program's arguments become one command. The raw arguments are first reshaped into
 * what a DOS command line would deliver, and the parser then picks an action with its entry number
 * and text. The table runs both steps together, and the last test also looks at the reshaped
 * arguments alone.
 */
#include <gtest/gtest.h>

#include "ringbook/command_line.h"

namespace korv {
namespace {

using A = RingbookAction;

TEST(CommandLine, ArgumentsDecideThePath) {
  struct Case {
    std::vector<std::string> argv;
    RingbookCommand expected;
  };
  // An entry number has at most three digits, so 1234 gets the hint while 301 and 999 are read and
  // end at once. A phone number may have 15 characters; with 16 it is dropped and the editor opens
  // for that entry.
  const Case cases[] = {
      {{}, {A::editLoop, 0, ""}},
      {{"12"}, {A::editEntry, 12, ""}},
      {{"12", "555-1234"}, {A::storeNumber, 12, "555-1234"}},
      {{"7", "1-800-555-123456"}, {A::editEntry, 7, ""}},        // 16 characters: the editor instead
      {{"7", "1-800-555-12345"}, {A::storeNumber, 7, "1-800-555-12345"}},
      {{"007", "555"}, {A::storeNumber, 7, "555"}},
      {{"300"}, {A::editEntry, 300, ""}},
      {{"301", "555"}, {A::endAtOnce, 301, ""}},
      {{"0"}, {A::endAtOnce, 0, ""}},
      {{"999"}, {A::endAtOnce, 999, ""}},
      {{"1234"}, {A::helpHint, 0, ""}},
      {{"/f"}, {A::create, 0, ""}},
      {{"/F"}, {A::create, 0, ""}},
      {{"/s"}, {A::search, 0, ""}},
      {{"/P"}, {A::importProcomm, 0, ""}},
      {{"/t"}, {A::importTelemate, 0, ""}},
      {{"/Q"}, {A::importQmodemPro, 0, ""}},
      {{"/u"}, {A::importBbsList, 0, ""}},
      {{"/Unknown"}, {A::importBbsList, 0, ""}},  // only the letter after the slash counts
      {{"/b"}, {A::importBoardList, 0, ""}},
      {{"/B", "list.ini", "x"}, {A::importBoardList, 0, "list.ini"}},  // the list's file name
      {{"/?"}, {A::help, 0, ""}},
      {{"/X"}, {A::helpHint, 0, ""}},           // no option and no entry number
      {{"/XYZW"}, {A::helpHint, 0, ""}},
      {{"1a"}, {A::helpHint, 0, ""}},
      {{"-5"}, {A::helpHint, 0, ""}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.argv) label += a + " ";
    EXPECT_EQ(parseCommandLine(dosArguments(c.argv)), c.expected) << label;
  }
}

TEST(CommandLine, ANumberWithBlanksArrivesCutAtTheFirstBlank) {
  // The blank splits the second argument, which makes five pieces, and only the first three are
  // kept.
  std::vector<std::string> args = dosArguments({"12", "555 1234", "extra", "more"});
  EXPECT_EQ(args, (std::vector<std::string>{"12", "555", "1234"}));
  // The third piece plays no part: the number stored is just "555".
  EXPECT_EQ(parseCommandLine(args), (RingbookCommand{A::storeNumber, 12, "555"}));
  // Arguments that are empty or hold only blanks vanish, so such a call equals one without
  // arguments.
  EXPECT_TRUE(dosArguments({"  ", ""}).empty());
}

}  // namespace
}  // namespace korv
