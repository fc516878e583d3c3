// Reading MESSAGES.DAT on the simulated machine: the header screen, paging, going back, and
// packets whose MESSAGES.DAT does not hold what its headers claim.
#include <gtest/gtest.h>

#include "qwk/tests/qwk_test_support.h"

namespace korv::qwk {
namespace {

using testing::Msg;
using testing::QwkRig;

std::string lines(int count, const std::string& word = "Line") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += word + " " + std::to_string(i) + "\xE3";
  return text;
}

TEST(MessageScreen, HeaderFieldsAtTheirColumns) {
  QwkRig rig;
  Msg mine{"101", "DEMO USER", "JOHN SMITH", "Greetings", std::string(200, 'x'), 2, 0};
  testing::makePacket(rig.dir, "MYBBS.QWK", testing::standardFiles({mine}));
  rig.run({"MYBBS"}, "");  // input ends at the question after the message

  // Fields by column (from 1): labels, then the stored texts at 7, 38 and 55 (53 for Size).
  auto at = [&](int row, int column, size_t size) { return rig.row(row).substr(static_cast<size_t>(column - 1), size); };
  EXPECT_EQ(at(1, 1, 6), "  To: ");
  EXPECT_EQ(at(1, 7, 25), testing::pad("DEMO USER", 25));
  EXPECT_EQ(at(1, 32, 14), "Date: 06-15-94");
  EXPECT_EQ(at(1, 47, 15), "Number:     101");
  EXPECT_EQ(at(2, 1, 16), "From: JOHN SMITH");
  EXPECT_EQ(at(2, 32, 11), "Time: 12:34");
  EXPECT_EQ(at(3, 1, 15), "Subj: Greetings");
  // A conference name longer than nine characters runs into the Size label, as it always has.
  EXPECT_EQ(at(3, 32, 17), "Area: Programming");
  EXPECT_EQ(at(3, 49, 8), "ze: 256 ");
  EXPECT_EQ(rig.row(4), std::string(80, '\xCD'));
  EXPECT_EQ(rig.row(5), std::string(80, 'x'));
  Screen& s = rig.m->screen();
  EXPECT_EQ(s.attrAt(1, 1), 0x1F);   // labels white on blue
  EXPECT_EQ(s.attrAt(7, 1), 139);    // the user's own name blinks light cyan
  EXPECT_EQ(s.attrAt(7, 2), 0x1C);   // other fields light red on blue
  EXPECT_EQ(s.attrAt(1, 5), 0x1E);   // text yellow
  // 256 bytes of text fill three rows and 16 columns of the fourth; the question follows.
  EXPECT_EQ(rig.row(8).substr(0, 17), std::string(16, ' ') + " ");
  EXPECT_EQ(rig.row(9).substr(0, 35), "[A]bort, [R]eply, or any other key.");
  EXPECT_EQ(s.attrAt(1, 9), 0x1A);
}

TEST(MessageScreen, ConferenceFieldsAndNames) {
  struct Case {
    uint8_t low, high;
    std::string area;
  } cases[] = {{' ', ' ', "Main Board"}, {0, 0, "Main Board"}, {1, 0, "Chat"}, {150, 0, ""}, {0xFF, 0xFF, ""}};
  for (const auto& c : cases) {
    QwkRig rig;
    Msg m{"1", "ALL", "SYSOP", "Hi", "Text\xE3", c.low, c.high};
    testing::makePacket(rig.dir, "P.QWK", testing::standardFiles({m}));
    rig.run({"P"}, "");
    EXPECT_EQ(rig.row(3).substr(37, 9), testing::pad(c.area.substr(0, 9), 9)) << int(c.low);
    // A name other than the user's is not highlighted.
    EXPECT_EQ(rig.m->screen().attrAt(7, 1), 0x1C);
  }
}

TEST(MessageScreen, OwnNameHighlighted) {
  struct Case {
    std::string user, to;
    uint8_t attr;
  } cases[] = {
      {"DEMO USER", "DEMO USER", 139},
      {"DEMO USER", "demo user", 0x1C},  // the comparison is exact
      {"DEMO USER", " DEMO USER", 0x1C},
      {"", "", 139},  // a CONTROL.DAT without a name: a blank addressee is the user too
  };
  for (const auto& c : cases) {
    QwkRig rig;
    auto files = testing::standardFiles({Msg{"1", c.to}});
    files["CONTROL.DAT"] = testing::controlDat(c.user);
    testing::makePacket(rig.dir, "P.QWK", files);
    rig.run({"P"}, "");
    EXPECT_EQ(rig.m->screen().attrAt(7, 1), c.attr) << "[" << c.to << "]";
  }
}

TEST(MessageScreen, ControlBytesInTextAreKept) {
  QwkRig rig;
  std::string text = "A\rB\nC\x1A"
                     "D\xE3"
                     "end";
  testing::makePacket(rig.dir, "P.QWK", testing::standardFiles({Msg{"1", "ALL", "S", "T", text}}));
  rig.run({"P"}, "");
  std::string work = rig.dir.read("KORVQWK.$$$");
  EXPECT_EQ(work, "A\rB\nC\x1A"
                  "D\rend" + std::string(128 - text.size(), ' ') + "\x1A");
  // The carriage return went back to column 1, the line feed down a row.
  EXPECT_EQ(rig.row(5).substr(0, 2), "B ");
  EXPECT_EQ(rig.row(6).substr(0, 4), " C\x1A" "D");
  EXPECT_EQ(rig.row(7).substr(0, 3), "end");
}

struct PagingCase {
  const char* name;
  std::string keys;
  std::string row5, row24, row25;
  std::string workStart;
  bool aborted;  // the reader was left before the input ended
};

TEST(Paging, NonstopQuitAbortContinue) {
  const std::string prompt = "[N]onstop, [Q]uit, [C]ontinue, [A]bort";
  PagingCase cases[] = {
      {"first page", "", "Line 1", "Line 20", prompt, "Line 1\r", false},
      {"continue", "C", "Line 21", "", "", "Line 1\r", false},
      {"quit skips the rest", "Q", "", "", "", "Line 1\r", false},
      {"abort ends the reader", "A", "", "", "", "", true},
  };
  for (const auto& c : cases) {
    QwkRig rig;
    testing::makePacket(rig.dir, "P.QWK", testing::standardFiles({Msg{"1", "ALL", "S", "T", lines(30)}, Msg{"2"}}));
    int code = rig.run({"P"}, c.keys);
    // The end of input ends the run as a normal end does, the last screen left as it was.
    EXPECT_EQ(code, 0) << c.name;
    EXPECT_FALSE(rig.dir.exists("MESSAGES.DAT")) << c.name;
    if (c.aborted) continue;
    EXPECT_EQ(rig.row(5).substr(0, c.row5.size()), c.row5) << c.name;
    EXPECT_EQ(rig.row(24).substr(0, c.row24.size()), c.row24) << c.name;
    EXPECT_EQ(rig.row(25).substr(0, c.row25.size()), c.row25) << c.name;
    EXPECT_EQ(rig.dir.read("KORVQWK.$$$").substr(0, c.workStart.size()), c.workStart) << c.name;
  }
  // After "Q" the work file holds the first page only.
  QwkRig rig;
  testing::makePacket(rig.dir, "P.QWK", testing::standardFiles({Msg{"1", "ALL", "S", "T", lines(30)}}));
  rig.run({"P"}, "Q");
  std::string work = rig.dir.read("KORVQWK.$$$");
  EXPECT_NE(work.find("Line 20\r"), std::string::npos);
  EXPECT_EQ(work.find("Line 21"), std::string::npos);
  EXPECT_EQ(rig.row(6).substr(0, 8), "[A]bort,");
}

TEST(Paging, NonstopCarriesToTheNextMessage) {
  QwkRig rig;
  testing::makePacket(rig.dir, "P.QWK",
                      testing::standardFiles({Msg{"1", "ALL", "S", "T", lines(30, "One")},
                                              Msg{"2", "ALL", "S", "T", lines(40, "Two")}}));
  rig.run({"P"}, "NN");
  // The second message ran through without a pause and scrolled; its question is at the bottom.
  bool last = false;
  for (int r = 1; r <= 25; ++r) last |= rig.row(r).rfind("Two 40", 0) == 0;
  EXPECT_TRUE(last);
  EXPECT_EQ(rig.row(25).substr(0, 8), "[A]bort,");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(rig.row(r).find("[N]onstop"), std::string::npos) << r;
  EXPECT_NE(rig.dir.read("KORVQWK.$$$").find("Two 40\r"), std::string::npos);
  // With any other key at the question, paging comes back.
  QwkRig again;
  testing::makePacket(again.dir, "P.QWK",
                      testing::standardFiles({Msg{"1", "ALL", "S", "T", lines(30, "One")},
                                              Msg{"2", "ALL", "S", "T", lines(40, "Two")}}));
  again.run({"P"}, "N ");
  EXPECT_EQ(again.row(25).substr(0, 9), "[N]onstop");
}

TEST(BackStack, GoingBackTwiceAndOnTheFirstMessage) {
  struct Case {
    std::string keys, number, question;
  } cases[] = {
      {"", "1", "[A]bort, [R]eply, or any other key."},
      {"B", "2", "[A]bort, [R]eply, [B]ack, or any other key."},  // nothing to go back to: goes on
      {"  ", "3", "[A]bort, [R]eply, [B]ack, or any other key."},
      {"  B", "2", "[A]bort, [R]eply, [B]ack, or any other key."},
      {"  BB", "1", "[A]bort, [R]eply, or any other key."},
      {"  BB ", "2", "[A]bort, [R]eply, [B]ack, or any other key."},
  };
  for (const auto& c : cases) {
    QwkRig rig;
    testing::makePacket(rig.dir, "P.QWK",
                        testing::standardFiles({Msg{"1", "ALL", "S", "One", "First\xE3"},
                                                Msg{"2", "ALL", "S", "Two", lines(3)},
                                                Msg{"3", "ALL", "S", "Three", std::string(300, 'z')}}));
    rig.run({"P"}, c.keys);
    EXPECT_EQ(rig.row(1).substr(54, 7), std::string(6, ' ') + c.number) << c.keys;
    bool found = false;
    for (int r = 5; r <= 25; ++r) found |= rig.row(r).rfind(c.question, 0) == 0;
    EXPECT_TRUE(found) << c.keys;
  }
}

// MESSAGES.DAT whose headers lie: the reader shows what is there and ends by itself.
TEST(HostileMessages, EndsCleanly) {
  auto header = [](std::string blocks) {
    Msg m{"7", "ALL", "S", "T", ""};
    m.blocksField = std::move(blocks);
    return testing::messagesDat({m});
  };
  struct Case {
    const char* name;
    std::string messages;
    int shown;  // messages with an end question
  } cases[] = {
      {"empty file", "", 0},
      {"block 0 only", std::string(128, ' '), 0},
      {"short of a header", std::string(200, ' '), 0},
      {"count 0", header("0") + header("0").substr(128), 2},
      {"count without digits", header("xyz"), 1},
      {"count above the file", header("999999") + "partial text", 1},
      {"size not a multiple", testing::messagesDat({Msg{}, Msg{}}) + "abc", 2},
  };
  for (const auto& c : cases) {
    QwkRig rig;
    auto files = testing::standardFiles({});
    files["MESSAGES.DAT"] = c.messages;
    testing::makePacket(rig.dir, "P.QWK", files);
    // Each message shown is answered: the count of replies is the count of messages shown.
    std::string keys;
    for (int i = 0; i < c.shown + 1; ++i) keys += "R\r\r\r\r\r";
    EXPECT_EQ(rig.run({"P"}, keys), 0) << c.name;
    EXPECT_EQ(rig.calls("SCRIBER.EXE"), c.shown) << c.name;
    EXPECT_FALSE(rig.dir.exists("MESSAGES.DAT")) << c.name;
  }
  QwkRig rig;
  auto files = testing::standardFiles({});
  files["MESSAGES.DAT"] = header("999999") + "partial text";
  testing::makePacket(rig.dir, "P.QWK", files);
  rig.run({"P"}, "");
  EXPECT_EQ(rig.row(5).substr(0, 12), "partial text");
  EXPECT_EQ(rig.dir.read("KORVQWK.$$$"), "partial text\x1A");
}

}  // namespace
}  // namespace korv::qwk
