// Real board screens through the interpreter: the same screen whether the bytes arrive at once or
// split at any point, and no escape residue left on it.
//
// The screens are third-party files kept beside the repository (../shared/fixtures), not in it: on
// a clone of the repository alone these tests say so and skip.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "emulation/tests/ansi_terminal.h"
#include "platform/sim/fixtures.h"

namespace korv::test {
namespace {

// Boards send CR LF; the files keep LF only.
std::string boardScreen(const std::string& name) {
  std::ifstream in(fixturePath("ansi/" + name), std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string sent;
  for (char c : raw) {
    if (c == '\n') sent += '\r';
    sent += c;
  }
  return sent;
}

struct Snapshot {
  VideoMemory video;
  int column, row;
  uint8_t attribute;
  AnsiInterpreter::State state;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const AnsiTerminal& t) {
  return {t.screen.video(), t.screen.whereX(), t.screen.whereY(), t.screen.textAttr(), t.ansi.state()};
}

class BoardScreenTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { KORV_SKIP_WITHOUT_FIXTURES(); }
};

TEST_P(BoardScreenTest, SplitAtEveryByteGivesTheSameScreen) {
  const std::string bytes = boardScreen(GetParam());
  ASSERT_GT(bytes.size(), 1000u) << GetParam();
  AnsiTerminal whole;
  whole.feed(bytes);
  const Snapshot expected = snapshot(whole);
  for (size_t split = 1; split < bytes.size(); ++split) {
    AnsiTerminal t;
    t.feed(std::string_view(bytes).substr(0, split));
    t.feed(std::string_view(bytes).substr(split));
    ASSERT_TRUE(snapshot(t) == expected) << GetParam() << " split at byte " << split;
  }
}

TEST_P(BoardScreenTest, NoSequenceResidueOnTheScreen) {
  AnsiTerminal t;
  t.feed(boardScreen(GetParam()));
  for (char c : t.shown) ASSERT_NE(c, '\x1b');
  for (int row = 1; row <= kScreenRows; ++row) {
    const std::string text = t.screen.rowText(row);
    EXPECT_EQ(text.find("[0"), std::string::npos) << "row " << row << ": " << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << "row " << row << ": " << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardScreenTest,
                         ::testing::Values("enigma-bbs/WELCOME1.ANS", "wwiv/welcome.ans", "wwiv/lpconfig.ans",
                                           "enigma-bbs/MATRIX.ANS"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

class BoardScreens : public ::testing::Test {
 protected:
  void SetUp() override { KORV_SKIP_WITHOUT_FIXTURES(); }
};

// These begin with ESC "[?7h" (wrap at the right margin), which must leave no trace: the screen is
// the one the rest of the file draws.
TEST_F(BoardScreens, WrapModeAtTheStartIsTakenWhole) {
  const std::string wrapOn = "\x1b[?7h";
  for (const char* name : {"wwiv/welcome.ans", "wwiv/lpconfig.ans"}) {
    const std::string bytes = boardScreen(name);
    ASSERT_EQ(bytes.substr(0, wrapOn.size()), wrapOn) << name;
    AnsiTerminal with, without;
    with.feed(bytes);
    without.feed(std::string_view(bytes).substr(wrapOn.size()));
    EXPECT_TRUE(snapshot(with) == snapshot(without)) << name;
    EXPECT_EQ(with.shown, without.shown) << name;
    EXPECT_NE(with.screen.charAt(1, 1), 'h') << name;
  }
}

TEST_F(BoardScreens, WelcomeShowsTheArtistLine) {
  AnsiTerminal t;
  t.feed(boardScreen("enigma-bbs/WELCOME1.ANS"));
  bool found = false;
  for (int row = 1; row <= kScreenRows; ++row) {
    const std::string text = t.screen.rowText(row);
    if (text.find("dangermouse") != std::string::npos) {
      found = true;
      EXPECT_EQ(t.screen.attrAt(static_cast<int>(text.find("dangermouse")) + 1, row), 0x08)
          << "ESC[1;30m: bright black";
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace korv::test
