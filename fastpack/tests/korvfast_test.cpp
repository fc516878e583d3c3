/*
 * Runs the whole KorvFast program on a simulated machine in a temporary directory, then checks the
 * files it leaves, the screen text and the exit code. Each run() builds a new SimMachine, so only
 * the files in the directory carry over from one run to the next. The fixture's screen, firstAttr
 * and fatal describe the latest run alone and must be checked before the next one.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "fastpack/fastscn_list.h"
#include "fastpack/korvfast.h"
#include "platform/sim/sim_machine.h"

namespace korv::fastpack {
namespace {

const std::string kSeparator(20, '{');
const std::string kMenu1 = "\x1b[2J\x1b[1;33mMain Menu\r\n[F]iles [M]essages{{{{{ [G]oodbye\r\n";
// Escape sequences and bytes above 127 must come through unchanged. The space after \xb2 also ends
// that hex escape: a hex digit in its place would be read as part of it.
const std::string kMenu2 = "\x1b[0mFile Area\r\n\xb0\xb1\xb2 pick one: ";

class KorvFastTest : public ::testing::Test {
 protected:
  // Uses the fixture's directory unless `where` names another. The results are copied into the
  // fixture because the machine is gone when this returns.
  int run(std::vector<std::string> args, const TempDir* where = nullptr) {
    SimMachine machine((where ? *where : dir).path());
    machine.setArguments(std::move(args));
    int code = runGuarded(machine, [&machine] { return KorvFast(machine).run(); });
    // Screen rows count from 1 and the array from 0, so row 1 lands in screen[0].
    for (int row = 1; row <= kScreenRows; ++row) screen[static_cast<size_t>(row - 1)] = trimmed(machine.screen().rowText(row));
    firstAttr = machine.screen().attrAt(1, 1);
    fatal = machine.fatalReports();
    return code;
  }
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
  // empty string.
  static std::string trimmed(std::string text) { return text.substr(0, text.find_last_not_of(' ') + 1); }
  bool showsUsage() const {
    return screen[0] == "KORVFAST [/M | /A] <packetfile> [<ansifile>]" && screen[1].empty() &&
           screen[2] == "/M will make an Korvalin Plus fastpacket. (for sysops)" &&
           screen[3] == "              Ansifile should be an ASCII or ANSI menu." && screen[4].empty() &&
           screen[5] == "/A will add an Korvalin Plus fastpacket to the Korvalin Plus" &&
           screen[6] == "configuration. (For users who just downloaded a fastpacket)" && firstAttr == 14;
  }
  // The row counts from 1, which leaves 0 free to mean that the text is nowhere on the screen;
  // subtract 1 to index `screen`.
  int rowOf(std::string_view text) const {
    for (size_t i = 0; i < screen.size(); ++i) {
      if (screen[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  // A packet of parts made by hand.
  static std::string packet(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string bytes;
    // Nothing pads or checks the ID here: with fewer than 12 characters the reader would take the
    // first menu bytes as the rest of it.
    for (const auto& [id, menu] : parts) bytes += kSeparator + id + menu;
    return bytes;
  }

  TempDir dir;
  std::array<std::string, kScreenRows> screen;
  uint8_t firstAttr = 0;
  std::string fatal;
};

TEST_F(KorvFastTest, WrongCommandLinesShowTheUsage) {
  dir.write("MENU.ANS", kMenu1);
  dir.write("NOTPACK.FP", "Main menu, not a packet");
  const std::vector<std::vector<std::string>> lines = {
      {},           {"/M"},           {"/X", "P.FP"},      {"M", "P.FP", "MENU.ANS"}, {"/M", "P.FP"},
      {"/M", "P.FP", "MISSING.ANS"}, {"/A", "MISSING.FP"}, {"/A", "NOTPACK.FP"},     {"/Z", "P.FP", "MENU.ANS"},
  };
  // Exit code 0 does not tell a refusal from a success, so the usage text is what proves it. All
  // the lines share one directory, so a file wrongly made by any of them is still there for the
  // checks after the loop.
  for (const auto& args : lines) {
    EXPECT_EQ(run(args), 0);
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_TRUE(showsUsage()) << shown;
  }
  EXPECT_FALSE(dir.exists("P.FP"));
  EXPECT_FALSE(dir.exists("FASTSCN.DAT"));
}

TEST_F(KorvFastTest, MakeTwiceThenAddInstallsBothScreens) {
  dir.write("MAIN.ANS", kMenu1);
  dir.write("FILES.ANS", kMenu2);

  ASSERT_EQ(run({"/M", "BOARD.FP", "MAIN.ANS"}), 0);
  EXPECT_NE(rowOf("To add additional menus to this packet, repeat the command."), 0);
  std::string packet1 = dir.read("BOARD.FP");
  // A part costs 32 bytes besides its menu: 20 for the separator and 12 for the ID.
  ASSERT_EQ(packet1.size(), 32 + kMenu1.size());
  EXPECT_EQ(packet1.substr(0, 20), kSeparator);
  std::string id1 = packet1.substr(20, 12);
  // 33 is the first code after the space, so neither a space nor a control character may occur.
  // The cast matters where char is signed: a byte above 127 would otherwise compare as negative.
  for (char c : id1) EXPECT_GE(static_cast<uint8_t>(c), 33);
  EXPECT_EQ(packet1.substr(32), kMenu1);
  // The board now sends the ID first and backs the cursor over it.
  EXPECT_EQ(dir.read("MAIN.ANS"), id1 + std::string(12, '\b') + kMenu1);
  EXPECT_FALSE(dir.exists("KORVFAST.$$3"));

  ASSERT_EQ(run({"-m", "BOARD.FP", "FILES.ANS"}), 0);  // -m works like /M
  std::string packet2 = dir.read("BOARD.FP");
  // The second part is appended whole, with its own separator and ID, and the bytes of the first
  // stay as they were. Its ID therefore starts 20 bytes after the old end.
  ASSERT_EQ(packet2.size(), packet1.size() + 32 + kMenu2.size());
  EXPECT_EQ(packet2.substr(0, packet1.size()), packet1);
  std::string id2 = packet2.substr(packet1.size() + 20, 12);
  // With equal IDs, the matcher would complete both entries on the same character.
  EXPECT_NE(id2, id1);
  EXPECT_EQ(dir.read("KORVFAST.$$3"), packet2.substr(packet1.size()));  // left behind
  EXPECT_FALSE(dir.exists("KORVFAST.$$2"));
  EXPECT_FALSE(dir.exists("KORVFAST.$$$"));

  // The user downloads the packet into a directory of their own.
  TempDir user;
  user.write("BOARD.FP", packet2);
  ASSERT_EQ(run({"/a", "BOARD.FP"}, &user), 0);
  EXPECT_EQ(user.read("FASTSCN.DAT"), id1 + "\r\nFASTSCN.1\r\n" + id2 + "\r\nFASTSCN.2\r\n");
  EXPECT_EQ(user.read("FASTSCN.1"), kMenu1);  // the run of five "{" copied whole
  EXPECT_EQ(user.read("FASTSCN.2"), kMenu2);
  EXPECT_EQ(screen[0], "2 screens total.");

  // Reads the list back with the terminal's own loader, so that writer and reader are shown to
  // agree on the format. The entries count from 0: entries[1] is screen 2.
  FastScreenTable table = loadFastScreenList(user.file("FASTSCN.DAT"));
  ASSERT_EQ(table.count, 2);
  EXPECT_EQ(table.entries[1].trigger, id2);
  EXPECT_EQ(table.entries[1].screenFile, "FASTSCN.2");
}

TEST_F(KorvFastTest, AddThreePartsCountsThem) {
  dir.write("P.FP", packet({{"AAAAAAAAAAAA", "one"}, {"BBBBBBBBBBBB", "two"}, {"CCCCCCCCCCCC", "three"}}));
  ASSERT_EQ(run({"/A", "P.FP"}), 0);
  EXPECT_EQ(dir.read("FASTSCN.DAT"),
            "AAAAAAAAAAAA\r\nFASTSCN.1\r\nBBBBBBBBBBBB\r\nFASTSCN.2\r\nCCCCCCCCCCCC\r\nFASTSCN.3\r\n");
  EXPECT_EQ(dir.read("FASTSCN.3"), "three");
  EXPECT_EQ(screen[0], "3 screens total.");

  // The list now has 6 lines, which are 3 pairs, so the next part becomes number 4. The total
  // shown is that of the whole list, not of this packet.
  dir.write("ONE.FP", packet({{"DDDDDDDDDDDD", "four"}}));
  ASSERT_EQ(run({"/A", "ONE.FP"}), 0);
  EXPECT_EQ(dir.read("FASTSCN.4"), "four");
  EXPECT_EQ(screen[0], "4 screens total.");
}

TEST_F(KorvFastTest, OneScreenIsSingular) {
  dir.write("P.FP", packet({{"AAAAAAAAAAAA", "one"}}));
  ASSERT_EQ(run({"/A", "P.FP"}), 0);
  EXPECT_EQ(screen[0], "1 screen total.");
}

// 29 pairs and a lone line make 59 lines, one below the limit of 60. The first part still fits and
// gets number 59 / 2 + 1 = 30; its two lines bring the list to 61, so the second is refused while
// the first stays installed.
TEST_F(KorvFastTest, FiftyNineLinesTakeScreenThirtyThenTheListIsFull) {
  std::string list;
  for (int i = 1; i <= 29; ++i) list += "ID" + std::to_string(i) + "\r\n" + screenFileName(i) + "\r\n";
  list += "ORPHAN\r\n";  // 59 lines
  dir.write("FASTSCN.DAT", list);
  dir.write("P.FP", packet({{"AAAAAAAAAAAA", "thirty"}, {"BBBBBBBBBBBB", "refused"}}));
  ASSERT_EQ(run({"/A", "P.FP"}), 0);
  EXPECT_EQ(dir.read("FASTSCN.DAT"), list + "AAAAAAAAAAAA\r\nFASTSCN.30\r\n");
  EXPECT_EQ(dir.read("FASTSCN.30"), "thirty");
  EXPECT_FALSE(dir.exists("FASTSCN.31"));
  int row = rowOf("Korvalin Plus is currently configured to handle only 30");
  ASSERT_NE(row, 0);
  EXPECT_EQ(screen[static_cast<size_t>(row - 1)], "Korvalin Plus is currently configured to handle only 30");
  // `row` counts from 1, so as an index it already points at the line below the one found.
  EXPECT_EQ(screen[static_cast<size_t>(row)], "FastScreens. They have all been used.");
  EXPECT_EQ(screen[0], "30 screens total.");
}

// A list edited by hand: the new pair must land where the terminal's reader sees it.
TEST_F(KorvFastTest, NewEntryStartsOnALineOfItsOwn) {
  const std::string kept = "ABCDEFGHIJKL\r\nFASTSCN.1";
  const std::string added = "AAAAAAAAAAAA\r\nFASTSCN.2\r\n";
  struct Case {
    const char* name;
    std::string list, expected;
  } cases[] = {
      {"no final line end", kept, kept + "\r\n" + added},
      {"final line end", kept + "\r\n", kept + "\r\n" + added},
      // A DOS editor's end-of-file mark: the readers stop there, so the pair replaces it.
      {"Ctrl-Z after the last line end", kept + "\r\n\x1a", kept + "\r\n" + added},
      {"Ctrl-Z and junk after it", kept + "\x1a\x1a\r\njunk", kept + "\r\n" + added},
  };
  // FASTSCN.2 stays in the directory after the first round, yet each round expects that name
  // again: the number comes from the list, not from the files present.
  for (const Case& c : cases) {
    dir.write("FASTSCN.DAT", c.list);
    dir.write("P.FP", packet({{"AAAAAAAAAAAA", "two"}}));
    ASSERT_EQ(run({"/A", "P.FP"}), 0) << c.name;
    EXPECT_EQ(dir.read("FASTSCN.DAT"), c.expected) << c.name;
    // A pair glued to an unfinished line would shift the pairing: "FASTSCN.1AAAAAAAAAAAA" would be
    // read as one file name, FASTSCN.2 would be left as a trigger without a file, and the count
    // would be 1.
    EXPECT_EQ(loadFastScreenList(dir.file("FASTSCN.DAT")).count, 2) << c.name;
  }
}

// An ID with a control character would break FASTSCN.DAT's pairs (a line end) or end the list
// for its readers (Ctrl-Z, NUL): such a part is refused, those before it stay added.
TEST_F(KorvFastTest, PartWithAControlCharacterInItsIdIsRefused) {
  const std::string good = "AAAAAAAAAAAA";
  // Each of these is exactly 12 bytes long, so it is read as a complete ID and refused for its
  // content alone. The last has no control character, only a space, which is refused too.
  for (std::string bad : {std::string("BBBBB\r\nC:/X1"), std::string("BBBBBBBBBBB\x1a"), std::string(12, '\0'),
                          std::string("BBBBBB BBBBB")}) {
    TempDir d;
    d.write("P.FP", packet({{good, "one"}, {bad, "two"}}));
    ASSERT_EQ(run({"/A", "P.FP"}, &d), 0);
    EXPECT_TRUE(showsUsage());
    EXPECT_EQ(d.read("FASTSCN.DAT"), good + "\r\nFASTSCN.1\r\n");
    EXPECT_FALSE(d.exists("FASTSCN.2"));

    // With the bad part in front, nothing has been added before the refusal, so not even the list
    // file may appear.
    TempDir first;
    first.write("P.FP", packet({{bad, "two"}}));
    ASSERT_EQ(run({"/A", "P.FP"}, &first), 0);
    EXPECT_TRUE(showsUsage());
    EXPECT_FALSE(first.exists("FASTSCN.DAT"));
  }
}

TEST_F(KorvFastTest, PacketCutInsideAnIdIsARunTimeError) {
  // The second ID has 4 of its 12 bytes. Unlike an ID with bad characters, which shows the usage
  // text and ends with 0, this ends with the read error's code.
  dir.write("P.FP", kSeparator + "AAAAAAAAAAAA" + "one" + kSeparator + "BBBB");
  EXPECT_EQ(run({"/A", "P.FP"}), kDosReadError);
  EXPECT_EQ(dir.read("FASTSCN.1"), "one");  // what was added stays added
  EXPECT_NE(fatal.find("100"), std::string::npos);
}

TEST_F(KorvFastTest, EmptyMenuIsRefusedBeforeAnythingIsWritten) {
  dir.write("EMPTY.ANS", "");
  EXPECT_EQ(run({"/M", "NEW.FP", "EMPTY.ANS"}), kDosReadError);
  EXPECT_FALSE(dir.exists("NEW.FP"));
  // Had the menu been rewritten, it would now hold a screen ID and its backspaces.
  EXPECT_EQ(dir.read("EMPTY.ANS"), "");
}

}  // namespace
}  // namespace korv::fastpack
