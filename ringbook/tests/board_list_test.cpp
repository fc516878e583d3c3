// The board-list reader and its import into the directory and the phone book.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/sim/sim_machine.h"
#include "ringbook/board_import.h"
#include "ringbook/board_list.h"

namespace korv {
namespace {

using P = CallProtocol;

// Read from the source tree in binary, so line ends and non-ASCII bytes reach the parser
// unchanged. If the file cannot be opened the text is empty and the comparison with the expected
// boards fails.
std::string fixture() {
  std::ifstream in(std::string(KORV_SOURCE) + "/ringbook/tests/boards.lst", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Boards come in file order. The parser keeps a name of more than 60 characters whole, as the cut
// to the entry's width belongs to the import, and accented letters are expected as one byte each.
TEST(BoardList, ReadsTheFixtureAndSkipsWhatIsNoBoard) {
  BoardList list = parseBoardList(fixture());
  std::vector<Board> expected = {
      {"Night Owl BBS", P::kTelnet, "owl.example.org", 23, "Open nights"},
      {"Dragon's Lair", P::kSsh, "lair.example.org", 2222, ""},
      {"Raw Line", P::kRaw, "10.0.0.7", 6400, ""},
      {"A Board With A Name Far Longer Than The Sixty Characters A Directory Entry Holds", P::kTelnet,
       "long.example.org", 2323, ""},
      {"Caf\x82 \xCD M\x81nchen", P::kTelnet, "cafe.example.org", 23, ""},
  };
  EXPECT_EQ(list.boards, expected);
  EXPECT_EQ(list.skipped, 4);  // bad port, no address, modem only, unclosed header
}

TEST(BoardList, SectionsOneByOne) {
  // `skipped` counts sections, not lines. One bad line drops its whole section, as in [K], where a
  // valid address comes before the garbage, while keys in front of the first section count as
  // nothing. Without a port, telnet gets 23 and ssh 22.
  struct Case {
    const char* what;
    std::string text;
    std::vector<Board> boards;
    int skipped;
  } cases[] = {
      {"LF line ends, blanks around", "[ A ]\n  Address =  a.org  \n", {{"A", P::kTelnet, "a.org", 23, ""}}, 0},
      {"ssh default port", "[S]\nConnectionType=SSH\nAddress=s.org\n", {{"S", P::kSsh, "s.org", 22, ""}}, 0},
      {"Port wins over the address's port", "[X]\nAddress=x.org:1\nPort=2\n", {{"X", P::kTelnet, "x.org", 2, ""}}, 0},
      {"keys before any section ignored", "Address=z.org\n[Z]\nAddress=z.org\n", {{"Z", P::kTelnet, "z.org", 23, ""}}, 0},
      {"a last line without its end", "[E]\r\nAddress=e.org", {{"E", P::kTelnet, "e.org", 23, ""}}, 0},
      {"empty name", "[]\nAddress=n.org\n", {}, 1},
      {"line that is no key", "[K]\nAddress=k.org\ngarbage\n", {}, 1},
      {"port zero", "[Q]\nAddress=q.org\nPort=0\n", {}, 1},
      {"port not a number", "[Q]\nAddress=q.org\nPort=23a\n", {}, 1},
      {"address with a blank", "[Q]\nAddress=q .org\n", {}, 1},
      {"unknown type", "[R]\nConnectionType=rlogin\nAddress=r.org\n", {}, 1},
      {"name not UTF-8 is kept as bytes", "[\x82t\x82]\nAddress=c.org\n", {{"\x82t\x82", P::kTelnet, "c.org", 23, ""}}, 0},
      {"control characters in a name become blanks", "[A\tB\rC]\nAddress=t.org\n", {{"A B C", P::kTelnet, "t.org", 23, ""}}, 0},
      {"IPv6 literal", "[V6]\nAddress=::1\n", {}, 1},
      {"nothing at all", "", {}, 0},
  };
  for (const Case& c : cases) {
    BoardList list = parseBoardList(c.text);
    EXPECT_EQ(list.boards, c.boards) << c.what;
    EXPECT_EQ(list.skipped, c.skipped) << c.what;
  }
}

// Shortens the import cases: telnet on port 23 unless told otherwise, with an empty last field.
Board board(std::string name, std::string host, uint16_t port = 23, P p = P::kTelnet) {
  return Board{std::move(name), p, std::move(host), port, ""};
}

TEST(BoardImport, NumbersEntriesAndThePhoneBookLines) {
  Directory d = startDirectory();
  d[0] = DialEntry{"Mine", "700-0001", "", "0", "0"};  // a number the user took already
  d[2] = DialEntry{"Also mine", "555-1111", "", "0", "0"};
  // The import must treat this text as the user's own: it stays byte for byte at the front of the
  // result, and its number 700-0002 counts as taken although no directory entry uses it.
  const std::string userLines = "# my own boards\r\n700-0002 = home.example.org:2323   # mine\r\n";
  std::vector<Board> boards = {board("Alpha", "alpha.org"), board("Beta", "beta.org", 2222, P::kSsh),
                               board(std::string(70, 'L'), "long.org")};
  // 700-0001 is taken by an entry and 700-0002 by the user's line, so numbering starts at
  // 700-0003. Indexes 0 and 2 are occupied, so the three boards land in 1, 3 and 4.
  BoardImport first = importBoards(boards, d, userLines);
  EXPECT_EQ(first.added, 3);
  EXPECT_EQ(first.phoneBook, userLines +
                                 "700-0003 = alpha.org:23 telnet  # board list: Alpha\n"
                                 "700-0004 = beta.org:2222 ssh  # board list: Beta\n"
                                 "700-0005 = long.org:23 telnet  # board list: " + std::string(70, 'L') + "\n");
  EXPECT_EQ(d[1], (DialEntry{"Alpha", "700-0003", "", "0", "0"}));
  EXPECT_EQ(d[3], (DialEntry{"Beta", "700-0004", "", "0", "0"}));
  // Only the directory name is cut to 60 characters; the phone-book comment above keeps all 70.
  EXPECT_EQ(d[4].name, std::string(60, 'L'));
  EXPECT_EQ(d[2].name, "Also mine");
  // The generated lines must be readable by the same lookup that resolves a dialed number.
  EXPECT_EQ(lookUpNumber(first.phoneBook, "700-0004"), (CallTarget{"beta.org", 2222, P::kSsh, "", "", false}));

  // The same list again, renamed and reordered, with one new board: nothing doubles.
  Directory before = d;
  // A board is recognized by its address without regard to case, not by its name or place in the
  // list. BETA.org therefore keeps 700-0004 and index 3 and only takes the new name and spelling.
  std::vector<Board> again = {board("Beta II", "BETA.org", 2222, P::kSsh), board("Gamma", "gamma.org"),
                              board("Alpha", "alpha.org")};
  BoardImport second = importBoards(again, d, first.phoneBook);
  // Gamma is the only new address. It gets 700-0006, the number after the last one given out, and
  // index 5, the first free entry. The line for long.org stays although this list no longer names
  // it.
  EXPECT_EQ(second.added, 1);
  EXPECT_EQ(second.updated, 2);
  EXPECT_EQ(second.phoneBook, userLines +
                                  "700-0003 = alpha.org:23 telnet  # board list: Alpha\n"
                                  "700-0004 = BETA.org:2222 ssh  # board list: Beta II\n"
                                  "700-0005 = long.org:23 telnet  # board list: " + std::string(70, 'L') + "\n"
                                  "700-0006 = gamma.org:23 telnet  # board list: Gamma\n");
  EXPECT_EQ(d[3].name, "Beta II");
  EXPECT_EQ(d[5], (DialEntry{"Gamma", "700-0006", "", "0", "0"}));
  // Starts at 6 because index 5 has just received Gamma; the entries behind it must be as they
  // were before the second import.
  for (size_t i = 6; i < d.size(); ++i) EXPECT_EQ(d[i], before[i]);
  // Importing the same list once more must change nothing, so repeated runs cannot make the phone
  // book grow.
  BoardImport third = importBoards(again, d, second.phoneBook);
  EXPECT_EQ(third.phoneBook, second.phoneBook);
  EXPECT_EQ(third.added, 0);
}

TEST(BoardImport, AGeneratedListOfTwoThousandFillsTheDirectory) {
  std::string text;
  // Each board has its own host and port, and every third one is ssh, so a mix-up between boards
  // would show in the lookups below.
  for (int i = 1; i <= 2000; ++i) {
    text += "[Board " + std::to_string(i) + "]\r\nConnectionType=" + (i % 3 == 0 ? "ssh" : "telnet") +
            "\r\nAddress=board" + std::to_string(i) + ".example.org:" + std::to_string(1000 + i) + "\r\n\r\n";
  }
  BoardList list = parseBoardList(text);
  ASSERT_EQ(list.boards.size(), 2000u);
  Directory d = startDirectory();
  d[9] = DialEntry{"Kept", "555-0000", "", "0", "0"};
  BoardImport import = importBoards(list.boards, d, "");
  // One of the 300 entries is occupied, which leaves room for 299 boards; the other 2000 - 299 =
  // 1701 are counted as left out.
  EXPECT_EQ(import.added, 299);
  EXPECT_EQ(import.leftOut, 1701);
  EXPECT_EQ(d[9].name, "Kept");
  // Boards 1 to 9 fill indexes 0 to 8, and index 9 is skipped. From board 10 on, board number and
  // index are equal, so board 299 sits in the last entry.
  EXPECT_EQ(d[299], (DialEntry{"Board 299", "700-0299", "", "0", "0"}));
  // The lookup finds the number without its minus sign too.
  EXPECT_EQ(lookUpNumber(import.phoneBook, "7000299"),
            (CallTarget{"board299.example.org", 1299, P::kTelnet, "", "", false}));
  // A board that got no entry gets no phone-book line either, so the two stay in step.
  EXPECT_FALSE(lookUpNumber(import.phoneBook, "700-0300").has_value());
  // In a full directory the 299 known boards are still matched and updated, and the phone book
  // comes out identical.
  BoardImport again = importBoards(list.boards, d, import.phoneBook);
  EXPECT_EQ(again.phoneBook, import.phoneBook);
  EXPECT_EQ(again.updated, 299);
}

}  // namespace
}  // namespace korv
