/*
 * Checks the directory layout and its two readings, then the port and bit-rate parsing, all in
 * memory. Helpers join lines into file bytes and pass bytes through a MemorySource to
 * parseDirectory or readEntryWhole. The sample directory keeps within the field maximums and has
 * no line breaks in its texts, so formatting and parsing must give it back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialing/dial_settings.h"
#include "dialing/directory_format.h"

namespace korv {
namespace {

// A file of the given lines, each ended by `ending`.
std::string linesFile(const std::vector<std::string>& lines, const std::string& ending = "\r\n") {
  std::string out;
  for (const std::string& l : lines) out += l + ending;
  return out;
}

Directory parse(const std::string& bytes) {
  MemorySource source(bytes);
  return parseDirectory(source);
}

DialEntry wholeEntry(const std::string& bytes, int n) {
  MemorySource source(bytes);
  return readEntryWhole(source, n);
}

Directory sampleDirectory() {
  Directory d;
  for (int i = 0; i < kDirectoryEntries; ++i) {
    if (i % 7 == 3) continue;  // some free entries among the used ones
    DialEntry& e = d[static_cast<size_t>(i)];
    // The longest names have 58 characters, under the maximum of 60: i = 299 gives "Board 300" and
    // 49 stars. A longer one would be cut by parsing and break the round trip.
    e.name = "Board " + std::to_string(i + 1) + std::string(static_cast<size_t>(i % 50), '*');
    e.number = "555-" + std::to_string(1000 + i);
    e.script = i % 3 ? "" : "LOGON" + std::to_string(i) + ".SCR";
    e.comPort = std::to_string(i % 5);
    e.baud = i % 2 ? "0" : "9600";
  }
  return d;
}

TEST(DirectoryFormat, FreshDirectoryIs1500EmptyLines) {
  std::string bytes = formatDirectory(Directory{});
  ASSERT_EQ(bytes.size(), 3000u);
  for (size_t i = 0; i < bytes.size(); i += 2) ASSERT_EQ(bytes.substr(i, 2), "\r\n") << i;
  EXPECT_EQ(parse(bytes), Directory{});
}

TEST(DirectoryFormat, RoundTripOf1500Lines) {
  Directory d = sampleDirectory();
  std::string bytes = formatDirectory(d);
  // Entry n sits on lines 5n-4 to 5n.
  MemorySource source(bytes);
  DirectoryLines lines(source);
  std::string line;
  int count = 0;
  while (lines.readLine(line, 255)) {
    const DialEntry& e = d[static_cast<size_t>(count / 5)];
    ASSERT_EQ(line, e.field(fieldOfLine(count))) << "line " << count + 1;
    ++count;
  }
  EXPECT_EQ(count, 1500);
  EXPECT_EQ(parse(bytes), d);
  EXPECT_EQ(formatDirectory(parse(bytes)), bytes);
  // Entries 300 and 1 are both filled in the sample, so skipping 1495 lines and skipping none are
  // each checked against real text.
  EXPECT_EQ(wholeEntry(bytes, 300), d[299]);
  EXPECT_EQ(wholeEntry(bytes, 1), d[0]);
}

TEST(DirectoryFormat, LongLinesAreCutForTheEditorAndWholeForTheTerminal) {
  std::string name70(70, 'N');
  std::string longBaud = "115200000";
  // Each line is longer than its field's maximum (60, 15, 15, 2 and 6), and the script also passes
  // the 255 characters that the whole reading keeps.
  std::string bytes = linesFile({name70, std::string(20, '5'), std::string(300, 's'), "123", longBaud});
  Directory d = parse(bytes);
  EXPECT_EQ(d[0].name, std::string(60, 'N'));
  EXPECT_EQ(d[0].number, std::string(15, '5'));
  EXPECT_EQ(d[0].script, std::string(15, 's'));
  EXPECT_EQ(d[0].comPort, "12");
  EXPECT_EQ(d[0].baud, "115200");

  DialEntry whole = wholeEntry(bytes, 1);
  EXPECT_EQ(whole.name, name70);
  EXPECT_EQ(whole.script, std::string(255, 's'));  // a whole line is still at most 255
  EXPECT_EQ(whole.baud, longBaud);
  // The next save keeps the cut name.
  EXPECT_EQ(formatDirectory(d).substr(0, 62), std::string(60, 'N') + "\r\n");
}

TEST(DirectoryFormat, ShortFilesAndExtraLines) {
  std::vector<std::string> twelve;
  // Twelve lines make two full entries and the name and number of a third.
  for (int i = 1; i <= 12; ++i) twelve.push_back("L" + std::to_string(i));
  Directory d = parse(linesFile(twelve));
  EXPECT_EQ(d[0].name, "L1");
  EXPECT_EQ(d[1].baud, "L10");
  EXPECT_EQ(d[2].name, "L11");
  EXPECT_EQ(d[2].number, "L12");
  EXPECT_EQ(d[2].script, "");
  EXPECT_EQ(d[3], DialEntry{});
  EXPECT_EQ(wholeEntry(linesFile(twelve), 3).number, "L12");
  // The skipping runs out of lines long before the 995 that precede entry 200, which gives an
  // empty entry rather than an error.
  EXPECT_EQ(wholeEntry(linesFile(twelve), 200), DialEntry{});

  std::vector<std::string> tooMany(1510, "x");
  // Index 1499 is the baud of entry 300, so index 1500 is the first line that must be ignored.
  tooMany[1500] = "beyond";
  Directory full = parse(linesFile(tooMany));
  EXPECT_EQ(full[299].baud, "x");
  // Each kept line is one "x" with CR LF, three bytes; the ten extra lines are not written back.
  EXPECT_EQ(formatDirectory(full).size(), 1500u * 3);
}

TEST(DirectoryFormat, LineEndingsOtherEditorsWrite) {
  struct Case {
    const char* label;
    std::string bytes;
  };
  // The last case mixes the three endings and stops without one, and "Beta" must still be read as
  // the sixth line.
  const Case cases[] = {
      {"CR LF", "Alpha\r\n555-1234\r\nA.SCR\r\n2\r\n2400\r\nBeta\r\n"},
      {"lone LF", "Alpha\n555-1234\nA.SCR\n2\n2400\nBeta\n"},
      {"lone CR", "Alpha\r555-1234\rA.SCR\r2\r2400\rBeta\r"},
      {"no final ending", "Alpha\r\n555-1234\nA.SCR\r2\r\n2400\r\nBeta"},
  };
  for (const Case& c : cases) {
    Directory d = parse(c.bytes);
    EXPECT_EQ(d[0].name, "Alpha") << c.label;
    EXPECT_EQ(d[0].number, "555-1234") << c.label;
    EXPECT_EQ(d[0].script, "A.SCR") << c.label;
    EXPECT_EQ(d[0].comPort, "2") << c.label;
    EXPECT_EQ(d[0].baud, "2400") << c.label;
    EXPECT_EQ(d[1].name, "Beta") << c.label;
    EXPECT_EQ(d[1].number, "") << c.label;
  }
}

// Lines that straddle the reader's blocks, with the CR and LF of one ending in different blocks.
TEST(DirectoryFormat, LinesAcrossReadBlocks) {
  // With a 4096-byte buffer, pad 4095 makes the CR the last byte of the first block and the LF the
  // first of the second. Pad 4094 keeps the whole ending in the first block, 4096 moves it to the
  // second, and 9000 stretches the name over three blocks.
  for (size_t pad : {4094u, 4095u, 4096u, 4097u, 9000u}) {
    std::string bytes = std::string(pad, 'p') + "\r\nSecond\r\n\r\nFourth\r\n";
    DialEntry whole = wholeEntry(bytes, 1);
    EXPECT_EQ(whole.name, std::string(255, 'p')) << pad;
    EXPECT_EQ(whole.number, "Second") << pad;
    EXPECT_EQ(whole.script, "") << pad;
    EXPECT_EQ(whole.comPort, "Fourth") << pad;
  }
}

TEST(DirectoryFormat, LineBreaksInsideAFieldNeverShiftTheLayout) {
  Directory d;
  d[0].name = "Two\r\nLines";
  d[1].number = "555\n1234";
  Directory back = parse(formatDirectory(d));
  EXPECT_EQ(back[0].name, "Two  Lines");
  EXPECT_EQ(back[1].number, "555 1234");
  // The 3000 bytes are the line endings, 10 and 8 the two texts. A blank replaces each CR or LF
  // one for one, so the lengths stay the same.
  EXPECT_EQ(formatDirectory(d).size(), 3000u + 10 + 8);
}

TEST(DialSettings, ComPortIsTakenFromItsFirstCharacter) {
  // Blanks are not skipped here, unlike in the bit rate, so " 1" gives 0, while whatever follows a
  // valid first character is ignored.
  const std::pair<const char*, int> cases[] = {
      {"1", 1}, {"4", 4}, {"3A", 3}, {"2 ", 2}, {"0", 0}, {"5", 0}, {"", 0}, {" 1", 0}, {"A", 0},
  };
  for (auto [text, port] : cases) EXPECT_EQ(dialComPort(text), port) << '"' << text << '"';
}

TEST(DialSettings, BaudIsADecimalNumberAfterLeadingBlanks) {
  // "96O0" holds a letter O, so it is not a number. 4294967295 is the largest value of 32 bits and
  // one more gives 0; the row of nines is already refused at its tenth digit.
  const std::pair<const char*, uint32_t> cases[] = {
      {"9600", 9600},   {" 9600", 9600}, {"   300", 300}, {"9600 ", 0}, {"96O0", 0},   {"abc", 0},
      {"", 0},          {"0", 0},        {"   ", 0},     {"+9600", 0}, {"-300", 0},   {"115200", 115200},
      {"4294967295", 4294967295u},       {"4294967296", 0},           {"99999999999999999999999", 0},
  };
  for (auto [text, baud] : cases) EXPECT_EQ(dialBaud(text), baud) << '"' << text << '"';
}

TEST(DialSettings, EmptyOrZeroShowsAsCurrent) {
  EXPECT_TRUE(showsAsCurrent(""));
  EXPECT_TRUE(showsAsCurrent("0"));
  // The comparison is with the exact text "0", so "00" and " 0" do not show as current although
  // dialBaud returns 0 for both.
  EXPECT_FALSE(showsAsCurrent("00"));
  EXPECT_FALSE(showsAsCurrent(" 0"));
  EXPECT_FALSE(showsAsCurrent("2400"));
}

}  // namespace
}  // namespace korv
