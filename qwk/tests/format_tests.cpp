// The pure pieces: header fields, the reply file's bytes, the packet's text files, names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_machine.h"
#include "qwk/packet_name.h"
#include "qwk/packet_text.h"
#include "qwk/qwk_header.h"
#include "qwk/reply_format.h"
#include "qwk/zip_entries.h"

namespace korv::qwk {
namespace {

// Checks the pure functions by comparing their results with literal bytes and strings, so a shift
// of one byte in a layout shows up as a failure. Nearly all input is built in memory, often as
// tables of cases whose input is streamed after the expectation to identify the failing row.
// Headers to be parsed come from this helper, which blanks a block and sets the count digits from
// byte 116 and the two conference bytes at 123 and 124. The reply tests go the other way, from
// fields or text to bytes, and the CONTROL.DAT tests put a fixed eleven-line head before the
// conference pairs.
Block headerWith(std::string_view blocks, uint8_t confLow, uint8_t confHigh) {
  Block b;
  b.fill(' ');
  for (size_t i = 0; i < blocks.size(); ++i) b[116 + i] = static_cast<uint8_t>(blocks[i]);
  b[123] = confLow;
  b[124] = confHigh;
  return b;
}

// The stated count includes the header, so textBlocks is one less: "1 2   " reads as 12 and gives
// 11. The conference is low + 256 * high, so 32 and 1 give 288. Only a pair of blanks is special:
// as a number it would be 8224, yet it must read as 0.
TEST(QwkHeader, BlockCountAndConference) {
  struct Case {
    std::string blocks;
    uint8_t low, high;
    uint32_t textBlocks;
    uint16_t conference;
  } cases[] = {
      {"3     ", 0, 0, 2, 0},
      {"     3", ' ', ' ', 2, 0},      // two blanks in the conference field mean conference 0
      {"1 2   ", 32, 0, 11, 32},       // digits read together; a blank and a zero byte are 32
      {"2     ", 32, 1, 1, 288},
      {"2     ", 0, 32, 1, 8192},
      {"2     ", 7, 32, 1, 8199},
      {"0     ", 7, 0, 0, 7},          // a count of 0 is a header without text
      {"abc   ", 0xFF, 0xFF, 0, 65535},  // no digits at all; any conference value
      {"999999", 1, 1, 999998, 257},
  };
  for (const auto& c : cases) {
    QwkHeader h = parseQwkHeader(headerWith(c.blocks, c.low, c.high));
    EXPECT_EQ(textBlocksOf(h), c.textBlocks) << c.blocks;
    EXPECT_EQ(h.conference, c.conference) << c.blocks;
  }
}

TEST(QwkHeader, FieldsAtTheirOffsets) {
  Block b;
  // Each byte's letter tells its offset modulo 26, so a field's first letter shows where it was
  // cut from: 46 gives 'U', 71 gives 'T' and 116 gives 'M'. A field misplaced by exactly 26 bytes
  // would go unnoticed.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>('A' + i % 26);
  QwkHeader h = parseQwkHeader(b);
  EXPECT_EQ(h.status, 'A');
  EXPECT_EQ(h.number, "BCDEFGH");
  EXPECT_EQ(h.date.front(), 'A' + 8);
  EXPECT_EQ(h.to.size(), 25u);
  EXPECT_EQ(h.from.front(), 'A' + 46 % 26);
  EXPECT_EQ(h.subject.front(), 'A' + 71 % 26);
  EXPECT_EQ(h.blocks.front(), 'A' + 116 % 26);
}

TEST(ReplyFormat, HeaderByteForByte) {
  ReplyHeaderFields f;
  f.isPrivate = true;
  // 258 is 2 + 1 * 256, so its two bytes differ and a swapped order would show. The number goes
  // out twice, as digits from byte 1 and in binary at 123 and 124.
  f.conference = 258;
  f.stamp = {2003, 7, 4, 9, 5};
  f.to = "SYSOP";
  f.from = "DEMO USER";
  f.subject = "RRRHello";
  // Already 8 long, so it must come through with its leading blanks and not be trimmed or moved to
  // the left.
  f.reference = "    101 ";
  f.blocks = 4;
  f.repliesBefore = 1;
  Block b = replyHeaderBlock(f);
  std::string s(b.begin(), b.end());
  EXPECT_EQ(s.substr(0, 1), "+");
  EXPECT_EQ(s.substr(1, 7), "258    ");
  EXPECT_EQ(s.substr(8, 8), " 7- 4-03");  // blanks before one-digit month and day
  EXPECT_EQ(s.substr(16, 5), " 9: 5");
  EXPECT_EQ(s.substr(21, 25), std::string("SYSOP") + std::string(20, ' '));
  EXPECT_EQ(s.substr(46, 25), std::string("DEMO USER") + std::string(16, ' '));
  EXPECT_EQ(s.substr(71, 25), std::string("RRRHello") + std::string(17, ' '));
  EXPECT_EQ(s.substr(96, 12), std::string(12, ' '));
  EXPECT_EQ(s.substr(108, 8), "    101 ");
  EXPECT_EQ(s.substr(116, 6), "4     ");
  // Compared through the block and not the string: where char is signed, byte 225 would read as a
  // negative number.
  EXPECT_EQ(b[122], 225);
  EXPECT_EQ(b[123], 2);
  EXPECT_EQ(b[124], 1);
  EXPECT_EQ(b[125], 0);
  EXPECT_EQ(b[126], 1);
  EXPECT_EQ(b[127], ' ');
}

// Only the year is filled with a zero, as in "00" for 2000; month, day, hour and minute get a
// blank, so midnight is " 0: 0".
TEST(ReplyFormat, DatesAndTimes) {
  EXPECT_EQ(replyDate({2000, 12, 31, 0, 0}), "12-31-00");
  EXPECT_EQ(replyDate({1994, 1, 9, 0, 0}), " 1- 9-94");
  EXPECT_EQ(replyTime({1994, 1, 1, 23, 59}), "23:59");
  EXPECT_EQ(replyTime({1994, 1, 1, 0, 0}), " 0: 0");
}

TEST(ReplyFormat, TextEncodingAndBlocks) {
  // The literals are split after \xE3 and \x1A because a following b or c is a hex digit and would
  // be taken into the escape.
  struct Case {
    std::string file, text;
  } cases[] = {
      {"a\r\nb\r\n", "a\xE3"
                     "b\xE3"},
      {"a\nb\n", "a\xE3"
                 "b\xE3"},              // lines ended by a lone line feed keep their ends
      {"a\r\rb", "a\xE3\xE3"
                 "b"},
      {"ab\x1A"
       "cd",
       "ab"},                           // a byte 26 ends the text
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeReplyText(c.file), c.text) << c.file;

  // Many short lines: dropping the line feeds moves the length below a multiple of 128, and the
  // block count follows the text as written.
  std::string file;
  for (int i = 0; i < 64; ++i) file += "x\r\n";  // 192 bytes in the file, 128 as text
  std::string text = encodeReplyText(file);
  // The checks below rest on this length. 128 div 128 + 3 is 4 blocks; without the header that
  // leaves 3, or 384 bytes, of which the last 256 are blanks.
  ASSERT_EQ(text.size(), 128u);
  EXPECT_EQ(replyBlockCount(text.size()), 4u);
  std::string padded = paddedReplyText(text);
  EXPECT_EQ(padded.size(), 3u * 128);
  EXPECT_EQ(padded.substr(128), std::string(256, ' '));
  EXPECT_EQ(replyBlockCount(0), 3u);
  // One byte short of a full block still gives 127 div 128 + 3 = 3; the count steps up at 128
  // itself.
  EXPECT_EQ(replyBlockCount(127), 3u);
}

// Runs of blanks, leading ones included, yield no initials, so a sender field of blanks alone
// leaves just "> ".
TEST(ReplyFormat, QuotePrefixAndIdentification) {
  EXPECT_EQ(quotePrefix("john q public            "), "JQP> ");
  EXPECT_EQ(quotePrefix("A B C D E F"), "ABCD> ");
  EXPECT_EQ(quotePrefix("  two  blanks"), "TB> ");
  EXPECT_EQ(quotePrefix("                         "), "> ");
  Block id = identificationBlock("MYBBS");
  EXPECT_EQ(std::string(id.begin(), id.end()), "MYBBS" + std::string(123, ' '));
  Block longId = identificationBlock(std::string(200, 'X'));
  EXPECT_EQ(std::string(longId.begin(), longId.end()), std::string(128, 'X'));
}

// The name is cut at the first dot after the last separator, so "x.y.qwk" becomes "x" while the
// dot in "MAIL.OLD" stays. Both slashes separate, and letter case is kept. packReplies takes the
// length of the board id off the end of the reply name to get its directory, so the id has to be
// the tail of the name.
TEST(PacketName, BaseNameAndBoardId) {
  struct Case {
    std::string given, base, board;
  } cases[] = {
      {"MYBBS", "MYBBS", "MYBBS"},
      {"MYBBS.QWK", "MYBBS", "MYBBS"},
      {"MYBBS.ZIP", "MYBBS", "MYBBS"},
      {"C:\\MAIL\\MYBBS.QWK", "C:\\MAIL\\MYBBS", "MYBBS"},
      {"C:\\MAIL.OLD\\MYBBS.QWK", "C:\\MAIL.OLD\\MYBBS", "MYBBS"},
      {"./mail/demo.qwk", "./mail/demo", "demo"},
      {"../x.y.qwk", "../x", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(packetBaseName(c.given), c.base) << c.given;
    EXPECT_EQ(boardIdOf(packetBaseName(c.given)), c.board) << c.given;
  }
}

std::string control(std::string_view tail) {
  return "BBS\r\nTown\r\nPhone\r\nSysop\r\n0,ID\r\n01-01-94\r\nJOHN Q PUBLIC WITH A VERY LONG NAME\r\n\r\n0\r\n0\r\n3\r\n" +
         std::string(tail);
}

TEST(PacketText, ControlDat) {
  std::string text = control("0\r\nMain\r\n7\r\n\r\n7\r\nProgramming\r\n150\r\nBig\r\n12\nLF only");
  auto name = [&](uint32_t n) {
    MemoryLines lines(text, kText);
    return conferenceNameFrom(linesOf(lines), n);
  };
  EXPECT_EQ(name(0), "Main");
  EXPECT_EQ(name(7), "Programming");  // the empty name after the first "7" is passed over
  EXPECT_EQ(name(150), "");           // only 0 to 99 are named
  EXPECT_EQ(name(12), "LF only");
  EXPECT_EQ(name(3), "");             // line 11 is not a conference line
  MemoryLines lines(text, kText);
  // The name is cut to 25 characters, the width of a header's name field.
  EXPECT_EQ(userNameFrom(linesOf(lines)), "JOHN Q PUBLIC WITH A VERY");

  for (std::string cut : {"", "BBS\r\n", "a\r\nb\r\nc\r\nd\r\ne\r\nf"}) {
    MemoryLines l(cut, kText);
    EXPECT_EQ(userNameFrom(linesOf(l)), "") << cut;
    MemoryLines l2(cut, kText);
    EXPECT_EQ(conferenceNameFrom(linesOf(l2), 0), "") << cut;
  }
}

TEST(PacketText, FixtureControlDat) {
  // A real board's CONTROL.DAT: line 11 says 4 but five conferences follow.
  std::string text = "Benden Weyr, Pern, Sagittarius Sector\n\n(306) 382-5746\nKen Read\n0 ,Benden\n"
                     "09-04-1994,19:25:58\nCHRIS STUBBS\n\n0\n0\n4\n1\nGeneral Mess\n2\nFidoNet NetM\n"
                     "5\nStoon.Sysop\nHELLO\n";
  MemoryLines a(text, kText), b(text, kText), c(text, kText);
  EXPECT_EQ(userNameFrom(linesOf(a)), "CHRIS STUBBS");
  // Found by its number, not its place: 5 is the third pair here. The lone "HELLO" after it has no
  // partner and must do no harm.
  EXPECT_EQ(conferenceNameFrom(linesOf(b), 5), "Stoon.Sysop");
  EXPECT_EQ(conferenceNameFrom(linesOf(c), 4), "");
}

// The receipt word has to be the whole line: neither a longer word that starts with it nor an
// indented lower-case one counts.
TEST(PacketText, DoorIdAndTaglines) {
  struct Case {
    std::string text;
    bool receipt;
  } cases[] = {{"DOOR = X\r\nRECEIPT\r\n", true}, {"RECEIPTS\r\n receipt\r\n", false}, {"", false}};
  for (const auto& c : cases) {
    MemoryLines lines(c.text, kText);
    EXPECT_EQ(receiptOfferedFrom(linesOf(lines)), c.receipt) << c.text;
  }
  std::string twelve;
  // The second line is 5 + 90 = 95 characters long, to be cut to 80, and there are more lines than
  // the nine looked at below.
  for (int i = 1; i <= 12; ++i) twelve += "Tag " + std::to_string(i) + (i == 2 ? std::string(90, '!') : "") + "\r\n";
  MemoryLines lines(twelve, kText);
  Taglines t = taglinesFrom(linesOf(lines));
  EXPECT_EQ(t[0], "Tag 1");
  EXPECT_EQ(t[1].size(), 80u);
  EXPECT_EQ(t[8], "Tag 9");
  MemoryLines two("one\r\ntwo", kText);
  Taglines u = taglinesFrom(linesOf(two));
  // A last line without a line end still counts, and the places after it stay empty.
  EXPECT_EQ(u[1], "two");
  EXPECT_EQ(u[2], "");
}

// The result is the name of the refused entry, or empty when all may pass. A program is matched
// without regard to case or leading path; the .exe ending alone is no reason, as "sub/x.exe"
// shows. A link is refused whatever its name.
TEST(ZipEntries, RefusesProgramsAndLinks) {
  EXPECT_EQ(refusedEntry({{"MESSAGES.DAT", false}, {"CONTROL.DAT", false}, {"sub/x.exe", false}}), "");
  EXPECT_EQ(refusedEntry({{"MESSAGES.DAT", false}, {"scriber.exe", false}}), "scriber.exe");
  EXPECT_EQ(refusedEntry({{"../PKZIP.EXE", false}}), "../PKZIP.EXE");
  EXPECT_EQ(refusedEntry({{"KORVQWK.$$$", true}}), "KORVQWK.$$$");
  // Bytes that are no archive, or whose directory lies outside them, give no listing.
  std::vector<uint8_t> junk(100, 0x50);
  // Each byte is 'P', the first byte of a zip signature, so a search meets a possible start
  // everywhere and a match nowhere.
  EXPECT_FALSE(findZipDirectory(junk, 0));
  std::vector<uint8_t> end = {0x50, 0x4b, 0x05, 0x06, 0, 0, 0, 0, 1, 0, 1, 0, 0x10, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0};
  // The signature is right this time, but these 22 bytes are all there is, so the directory they
  // point to cannot be inside.
  EXPECT_FALSE(findZipDirectory(end, 0));
  EXPECT_FALSE(parseZipDirectory(junk, 1));
}

}  // namespace
}  // namespace korv::qwk
