// Replies on the simulated machine: the quote, the dialogue, the reply file byte by byte, and
// the packing at the end of the run.
#include <gtest/gtest.h>

#include <regex>

#include "qwk/tests/qwk_test_support.h"

namespace korv::qwk {
namespace {

using testing::Msg;
using testing::pad;
using testing::QwkRig;

// Keys for a reply that takes every default: R, To, Subject, privacy, area, tagline.
const std::string kDefaultReply = "R\r\r\r\r\r";

// Every expected value below comes from this message: initials JS, number 101, conference 2. Its
// text is 9 bytes, so it fills one block with 119 blanks, and those blanks are quoted too.
Msg answered() { return Msg{"101", "DEMO USER", "john smith", "Greetings", "Hi there\xE3", 2, 0}; }

// The packet's base name MYBBS decides the names of the reply file and the REP packet. A doorId
// with a RECEIPT line adds the return receipt question to the dialogue, which shifts the keys a
// test must type.
void makeStandardPacket(QwkRig& rig, std::vector<Msg> msgs, std::string doorId = "DOOR = TEST\r\n") {
  auto files = testing::standardFiles(msgs);
  files["DOOR.ID"] = doorId;
  testing::makePacket(rig.dir, "MYBBS.QWK", files);
}

TEST(ReplyFile, ByteForByte) {
  QwkRig rig;
  makeStandardPacket(rig, {answered()});
  ASSERT_EQ(rig.run({"MYBBS"}, kDefaultReply), 0);
  std::string file = rig.dir.read("MYBBS.MSG");

  // The quote: each shown line with the initials, the blank-filled end of the block included.
  std::string editor = "JS> Hi there\r\nJS> " + std::string(128 - 9, ' ') + "\r\nMy answer.\r\n" +
                       "\r\n---\r\n* Korvalin Plus QWK * \r\n";
  // The editor file ends its lines with CR LF; the stored message has a single 0xE3 instead, so CR
  // is replaced and LF dropped.
  std::string text;
  for (char c : editor) {
    if (c == '\r') text += '\xE3';
    else if (c != '\n') text += c;
  }
  // The count includes the header block and one block beyond the last one the text reaches. Here
  // the text is 176 bytes: 176 / 128 + 3 = 4, one header and three text blocks, and with the name
  // block the file has 640 bytes.
  size_t blocks = text.size() / 128 + 3;
  ASSERT_EQ(file.size(), 128 * (1 + blocks));
  EXPECT_EQ(file.substr(0, 128), pad("MYBBS", 128));
  std::string h = file.substr(128, 128);
  EXPECT_EQ(h.substr(0, 1), " ");
  // A reply holds its conference number here, left-aligned, where a message in MESSAGES.DAT holds
  // its own number.
  EXPECT_EQ(h.substr(1, 7), "2      ");
  EXPECT_EQ(h.substr(8, 8), " 6-15-94");  // the simulated clock: 1994-06-15 12:00
  EXPECT_EQ(h.substr(16, 5), "12: 0");
  // The names change places: the sender of the answered message becomes the addressee, and the
  // user becomes the sender.
  EXPECT_EQ(h.substr(21, 25), pad("john smith", 25));
  EXPECT_EQ(h.substr(46, 25), pad("DEMO USER", 25));
  EXPECT_EQ(h.substr(71, 25), pad("Greetings", 25));
  EXPECT_EQ(h.substr(96, 12), pad("", 12));
  // The number of the answered message, right-aligned in seven places with a blank after it.
  EXPECT_EQ(h.substr(108, 8), "    101 ");
  EXPECT_EQ(h.substr(116, 6), pad(std::to_string(blocks), 6));
  EXPECT_EQ(static_cast<uint8_t>(h[122]), 225);
  // The length 5 is given because the bytes contain zeros, at which a plain literal would end.
  // Conference 2 comes first, low byte then high byte.
  EXPECT_EQ(h.substr(123, 5), std::string("\x02\x00\x00\x00 ", 5));
  EXPECT_EQ(file.substr(256), pad(text, 128 * (blocks - 1)));
  EXPECT_FALSE(rig.dir.exists("MESSAGE"));
  // Packed at the end: zip of the reply file into the REP packet, once, through a work directory.
  EXPECT_EQ(rig.calls("PKZIP.EXE"), 1);
  // The archiver gets a DOS path inside a work directory whose extension is six word characters
  // that the test can't predict, hence the pattern.
  EXPECT_TRUE(std::regex_match(rig.m->programCalls().back().commandLine,
                               std::regex(R"(korvqwk\.\w{6}\\MYBBS\.REP MYBBS\.MSG)")))
      << rig.m->programCalls().back().commandLine;
  EXPECT_EQ(testing::shell("cd '" + rig.dir.path() + "' && unzip -p MYBBS.REP MYBBS.MSG | cmp -s - MYBBS.MSG"), 0);
  EXPECT_TRUE(rig.dir.exists("MYBBS.MSG"));
}

TEST(ReplyFile, TwoRepliesAndAnOldFileReplaced) {
  QwkRig rig;
  makeStandardPacket(rig, {answered(), Msg{"102"}, Msg{"103"}});
  rig.dir.write("MYBBS.MSG", std::string(1000, 'o'));  // left from an earlier run
  // The blank between the two replies passes over message 102, so the replies belong to 101 and
  // 103.
  ASSERT_EQ(rig.run({"MYBBS"}, kDefaultReply + " " + kDefaultReply), 0);
  std::string file = rig.dir.read("MYBBS.MSG");
  // The name block and two replies of at least three blocks each make seven. The check also keeps
  // the substr calls below within the file.
  ASSERT_GE(file.size(), 128u * 7);
  EXPECT_EQ(file.substr(0, 128), pad("MYBBS", 128));
  size_t first = 128;
  // The block count in a reply's header leads to the next header; stoul stops at the blanks that
  // fill the field. Following the second count must end exactly at the end of the file.
  size_t second = first + 128 * std::stoul(file.substr(first + 116, 6));
  ASSERT_EQ(second + 128 * std::stoul(file.substr(second + 116, 6)), file.size());
  EXPECT_EQ(file.substr(first + 108, 8), "    101 ");
  EXPECT_EQ(file.substr(second + 108, 8), "    103 ");
  EXPECT_EQ(file[first + 126], 0);
  // Byte 126 of the header counts the replies in the file from 0.
  EXPECT_EQ(file[second + 126], 1);
  EXPECT_EQ(rig.calls("PKZIP.EXE"), 1);
}

TEST(ReplyDialogue, Choices) {
  struct Case {
    const char* name;
    std::string doorId;
    std::string keys;  // after "R"
    // Offsets within the reply's header and the bytes expected there. An empty map leaves only the
    // signature to be checked.
    std::map<size_t, std::string> header;
    std::string signature;
  } cases[] = {
      {"new addressee and subject", "", "Bob\r" "New subject\r\r\r\r",
       {{21, pad("Bob", 25)}, {71, pad("New subject", 25)}}, ""},
      {"private", "", "\r\r \r\r\r", {{0, "+"}}, ""},
      {"receipt", "RECEIPT\r\n", "\r \rA123456789B123456789C123456789\r\r\r\r",
       {{71, "RRRA123456789B123456789C1"}}, ""},
      {"receipt offered, not taken", "RECEIPT\r\n", "\r\r\r\r\r\r", {{71, pad("Greetings", 25)}}, ""},
      {"subject cut to 22", "", "\rABCDEFGHIJKLMNOPQRSTUVWXY\r\r\r\r", {{71, "ABCDEFGHIJKLMNOPQRSTUV   "}}, ""},
      {"area 3 is conference 2", "", "\r\r\r3\r\r\r", {{1, "2      "}, {123, std::string("\x02\x00", 2)}}, ""},
      {"multiple of 256 asks again", "", "\r\r\r256\r1\r\r\r", {{1, "0      "}}, ""},
      {"not a number keeps the area", "", "\r\r\rx\r\r", {{1, "2      "}}, ""},
      {"tagline by number", "", "\r\r\r\r3\r", {}, "Tag 3"},
      {"tagline 9 of 12", "", "\r\r\r\r9 and more\r", {}, "Tag 9"},
      {"tagline typed", "", "\r\r\r\rSee you\r", {}, "See you"},
      {"tagline after the list", "", "\r\r\r\r?\r1\r", {}, "Tag 1"},
  };
  // Twelve entries are more than the nine that one listing shows.
  std::string taglines;
  for (int i = 1; i <= 12; ++i) taglines += "Tag " + std::to_string(i) + "\r\n";
  for (const auto& c : cases) {
    QwkRig rig;
    makeStandardPacket(rig, {answered()}, c.doorId);
    rig.dir.write("TAGLINES.TXT", taglines);
    ASSERT_EQ(rig.run({"MYBBS"}, "R" + c.keys), 0) << c.name;
    std::string file = rig.dir.read("MYBBS.MSG");
    ASSERT_GE(file.size(), 256u) << c.name;
    for (const auto& [offset, bytes] : c.header) EXPECT_EQ(file.substr(128 + offset, bytes.size()), bytes) << c.name;
    // The closing 0xE3 is part of the search, so the signature must end right there: "9 and more"
    // has to give "Tag 9" with nothing after it.
    std::string sig = "* Korvalin Plus QWK * " + c.signature + "\xE3";
    EXPECT_NE(file.find("\xE3---\xE3" + sig), std::string::npos) << c.name;
  }
}

// Each block stops typing at the question it is about and reads the screen that the ended input
// leaves behind.
TEST(ReplyDialogue, Screens) {
  std::string taglines;
  for (int i = 1; i <= 12; ++i) taglines += "Tag " + std::to_string(i) + "\r\n";
  {
    QwkRig rig;
    makeStandardPacket(rig, {answered()}, "RECEIPT\r\n");
    rig.run({"MYBBS"}, "R\r \r");  // waits at the subject
    EXPECT_EQ(rig.row(1).substr(0, 14), "To: john smith");
    EXPECT_EQ(rig.row(2).substr(0, 19), "Return Reciept: Yes");
    EXPECT_EQ(rig.row(3).substr(0, 18), "Subject: Greetings");
  }
  {
    QwkRig rig;
    makeStandardPacket(rig, {answered()});
    rig.run({"MYBBS"}, "R\r\r");  // waits at the privacy question
    EXPECT_EQ(rig.row(4).substr(0, 28), "Esc will abort your message.");
    EXPECT_EQ(rig.row(5).substr(0, 19), "Private or Public? ");
    // attrAt takes the column first. "Private or " is 11 characters long, so Public starts at
    // column 12.
    EXPECT_EQ(rig.m->screen().attrAt(12, 5), 0x47);  // Public on red
    EXPECT_EQ(rig.m->screen().attrAt(1, 5), 0x07);
  }
  {
    QwkRig rig;
    makeStandardPacket(rig, {answered()});
    rig.run({"MYBBS"}, "R\r\r\r?\r");  // the conference list is open
    EXPECT_EQ(rig.row(6).substr(0, 17), "Area: Programming");
    // The list starts at column 40 and numbers the conferences from 1, so conference 0 is entry 1
    // and conference 2 is entry 3.
    EXPECT_EQ(rig.row(1).substr(39, 15), " 1> Main Board ");
    EXPECT_EQ(rig.row(3).substr(39, 16), " 3> Programming ");
    EXPECT_EQ(rig.row(21).substr(39, 5), " 21> ");
    EXPECT_EQ(rig.m->screen().attrAt(40, 1), 0x1F);
  }
  {
    // Paging by the value read: Page Down and Page Up, and the letters of the same values.
    struct Page {
      // Page Down and Page Up have the scan codes 81 and 73, which are also the character codes of
      // 'Q' and 'I'. A page moves by 20 entries: down, down and up goes from 1 to 21, 41 and back
      // to 21.
      std::vector<Key> keys;
      std::string row1;
    } pages[] = {
        {{Key{0, 81}}, " 21> "},
        {{Key{'Q', 0}}, " 21> "},
        {{Key{0, 81}, Key{0, 81}, Key{'I', 0}}, " 21> "},
        {{Key{0, 73}}, " 1> Main Board"},  // already at the first page
    };
    for (const auto& p : pages) {
      QwkRig rig;
      makeStandardPacket(rig, {answered()});
      // Keys without a character can't be put in the string for run, so the whole input is queued
      // beforehand and run adds nothing.
      rig.m->typeKeys("R\r\r\r?\r");
      for (Key k : p.keys) rig.m->typeKey(k);
      rig.run({"MYBBS"}, "");
      EXPECT_EQ(rig.row(1).substr(39, p.row1.size()), p.row1) << p.keys.size();
    }
  }
  {
    QwkRig rig;
    makeStandardPacket(rig, {answered()});
    rig.dir.write("TAGLINES.TXT", taglines);
    rig.run({"MYBBS"}, "R\r\r\r\r?\r");  // the taglines are listed
    EXPECT_EQ(rig.row(7).substr(0, 20), "Tagline (blank for n");
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(rig.row(15 + n).substr(0, 9), " " + std::to_string(n) + "> Tag " + std::to_string(n));
    EXPECT_EQ(rig.row(25).substr(0, 4), "    ");
    // The mask keeps only the background bits, blue here; the text colour is not checked.
    EXPECT_EQ(rig.m->screen().attrAt(1, 16) & 0x70, 0x10);
  }
}

TEST(ReplyDialogue, EscAbandonsTheReply) {
  QwkRig rig;
  makeStandardPacket(rig, {answered()});
  // Esc is pressed at the privacy question, after the editor has finished. The run still ends
  // normally, but nothing is filed or packed and the editor file stays.
  EXPECT_EQ(rig.run({"MYBBS"}, "R\r\r\x1b"), 0);
  EXPECT_FALSE(rig.dir.exists("MYBBS.MSG"));
  EXPECT_TRUE(rig.dir.exists("MESSAGE"));
  EXPECT_EQ(rig.calls("PKZIP.EXE"), 0);
  EXPECT_EQ(rig.dir.read("MESSAGE").substr(0, 16), "JS> Hi there\r\nJS");
}

// The input ends during the dialogue: the questions left keep what was typed so far (their
// defaults otherwise), and the reply is filed and packed as at a normal end.
TEST(ReplyDialogue, EndOfInputFilesAndPacksTheReply) {
  struct Case {
    const char* name;
    std::string keys;
    std::string subject;
  } cases[] = {
      {"right after the editor", "R", "Greetings"},
      {"in the middle of the subject", "R\rNew sub", "New sub"},
      {"at the conference list", "R\r\r\r?", "Greetings"},
  };
  for (const auto& c : cases) {
    QwkRig rig;
    makeStandardPacket(rig, {answered(), Msg{"102"}});
    EXPECT_EQ(rig.run({"MYBBS"}, c.keys), 0) << c.name;
    std::string file = rig.dir.read("MYBBS.MSG");
    // The name block, the header and at least one block of text.
    ASSERT_GE(file.size(), 384u) << c.name;
    EXPECT_EQ(file.substr(128 + 71, 25), pad(c.subject, 25)) << c.name;
    EXPECT_NE(file.find("My answer."), std::string::npos) << c.name;
    EXPECT_EQ(rig.calls("PKZIP.EXE"), 1) << c.name;
    EXPECT_TRUE(rig.dir.exists("MYBBS.REP")) << c.name;
    // Filing the reply removes the editor file, and the normal end removes the unpacked members.
    for (const char* gone : {"MESSAGES.DAT", "CONTROL.DAT", "MESSAGE"}) EXPECT_FALSE(rig.dir.exists(gone)) << c.name << gone;
  }
}

TEST(ReplyDialogue, NoEditorEndsTheRun) {
  QwkRig rig;
  rig.m->onProgram("SCRIBER.EXE", {});  // no editor anywhere
  // Both the program's handler and the file that marks its presence must go, since the rig sets up
  // the two separately.
  std::remove(rig.dir.file("SCRIBER.EXE").c_str());
  makeStandardPacket(rig, {answered()});
  EXPECT_EQ(rig.run({"MYBBS"}, "R"), 6);
  // Written below the reader's question, without clearing the screen.
  int row = 0;
  // The message's row depends on where the reader's question ended, so it is searched for; the
  // loop stops at the first match, and 0 means it was not found.
  for (int r = 1; r <= 25 && row == 0; ++r) row = rig.row(r).find("SCRIBER.EXE not found...") != std::string::npos ? r : 0;
  ASSERT_GT(row, 0);
  EXPECT_EQ(rig.row(row + 4).substr(0, 26), "text editor to SCRIBER.EXE");
  EXPECT_EQ(rig.calls("PKZIP.EXE"), 0);
  EXPECT_EQ(rig.calls("SCRIBER.EXE"), 0);
}

}  // namespace
}  // namespace korv::qwk
