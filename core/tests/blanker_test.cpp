#include <gtest/gtest.h>

#include "core/tests/terminal_fixture.h"

namespace korv::testing {
namespace {

class BlankerTest : public TerminalTest {};

TEST_F(BlankerTest, EndOfInputStopsBlankingAndGivesTheScreenBack) {
  writeSettings([](Settings& s) { s.blankerSeconds = 1; });
  start();
  feed("keep me");
  terminal->state.tickCount = 100;
  // No key is scripted: nothing can ever wake the screen, so blanking must not last for ever nor
  // end the program from inside.
  ASSERT_TRUE(machine.inputEnded());
  terminal->blanker.blankerCheck();
  EXPECT_EQ(row(2), "keep me");
  EXPECT_EQ(terminal->state.tickCount, 0);
}

}  // namespace
}  // namespace korv::testing
