// The command lines the terminal builds for the directory editor, read back by the editor's own
// command-line parser: the two programs meet only there.
#include <gtest/gtest.h>

#include "dialscreen/mouse_quote.h"
#include "dialscreen/program_start.h"
#include "platform/programs.h"
#include "ringbook/command_line.h"

namespace korv {
namespace {

RingbookCommand asRingbookSees(const ProgramStart& start) {
  return parseCommandLine(dosArguments(splitCommandLine(start.commandLine)));
}

TEST(RingbookCommandLines, EditorReadsWhatTheTerminalSends) {
  EXPECT_EQ(asRingbookSees(startRingbookForEntry(7)), (RingbookCommand{RingbookAction::editEntry, 7, ""}));
  EXPECT_EQ(asRingbookSees(startRingbookForEntry(300)), (RingbookCommand{RingbookAction::editEntry, 300, ""}));
  EXPECT_EQ(asRingbookSees(ringbookSearch()), (RingbookCommand{RingbookAction::search, 0, ""}));

  QuoteRelease d12 = quoteRelease("555-1234", false, std::string("12"));
  EXPECT_EQ(asRingbookSees(d12.program), (RingbookCommand{RingbookAction::storeNumber, 12, "555-1234"}));
  // Text the board put on the screen stays a number, whatever it looks like.
  QuoteRelease option = quoteRelease("/F", false, std::string("12"));
  EXPECT_EQ(asRingbookSees(option.program), (RingbookCommand{RingbookAction::storeNumber, 12, "/F"}));
  // Longer than a number: the editor opens the entry instead.
  QuoteRelease longer = quoteRelease("1-800-555-0100-22", false, std::string("12"));
  EXPECT_EQ(asRingbookSees(longer.program), (RingbookCommand{RingbookAction::editEntry, 12, ""}));
}

}  // namespace
}  // namespace korv
