/*
 * Feeds free text to the scanner that picks phone numbers out of BBS lists and compares what its
 * sink receives. The sink stores each number with the text in front of it and can end the scan
 * through its return value. A helper cuts the text into blocks, feeds them until the scanner says
 * stop, and returns the stored finds. The tables run whole and in small blocks, because a find
 * must not depend on where a block ends.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/sim/fixtures.h"
#include "ringbook/bbs_list_scanner.h"

namespace korv {
namespace {

struct Found {
  std::string number, name;
  bool operator==(const Found&) const = default;
};

class Collect final : public BbsListScanner::Sink {
 public:
  // The default limit is out of reach, so the sink then lets the scan run to the end of the text.
  explicit Collect(size_t limit = SIZE_MAX) : limit_(limit) {}
  bool found(std::string_view number, std::string_view name) override {
    // Owned copies are kept, so the finds do not depend on how long the scanner's views stay
    // valid.
    all.push_back({std::string(number), std::string(name)});
    // The find that reaches the limit is stored before the answer turns false: a limit of 300
    // leaves exactly 300 finds.
    return all.size() < limit_;
  }
  std::vector<Found> all;

 private:
  size_t limit_;
};

// Scans `text` fed in blocks of `block` bytes.
std::vector<Found> scan(std::string_view text, size_t block = SIZE_MAX, size_t limit = SIZE_MAX) {
  Collect sink(limit);
  BbsListScanner scanner(sink);
  // With the default block, substr takes the whole text at once and `at` becomes SIZE_MAX, which
  // ends the loop after one round.
  for (size_t at = 0; at < text.size(); at += block) {
    std::string_view part = text.substr(at, block);
    if (!scanner.feed(part.data(), part.size())) break;
  }
  return sink.all;
}

TEST(BbsListScanner, NumberShapes) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<Found> expected;
  };
  const Case cases[] = {
      {"name, two blanks, number", "Night Owl BBS  555-1234\r\n", {{"555-1234", "Night Owl BBS  "}}},
      {"with area code: the first eight accepted bytes", "Area BBS 800-555-1234\r\n", {{"800-555-", "Area BBS "}}},
      {"a leading minus is passed over", "Minus -555-1234\r\n", {{"555-1234", "Minus -"}}},
      {"seven digits", "Short 5551234\r\n", {}},
      {"a blank inside", "Split 555 1234\r\n", {}},
      {"ten digits: the first eight", "Ten 5551234567\r\n", {{"55512345", "Ten "}}},
      {"eight minus signs are no number", "--------1\r\n", {}},
      {"the name starts at its own line", "first line\r\nsecond 555-1234", {{"555-1234", "second "}}},
      {"a lone line feed too", "first\nsecond 555-1234", {{"555-1234", "second "}}},
      {"at the very start", "555-1234 Board", {{"555-1234", ""}}},
      {"two on one line", "A 555-1111 B 555-2222\r\n", {{"555-1111", "A "}, {"555-2222", "A 555-1111 B "}}},
      {"fixed columns", "4 Star BBS                   -- - 225-8821 *C  Mike\n",
       {{"225-8821", "4 Star BBS                   -- - "}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan(c.text), c.expected) << c.label;
    // Any split of the input into blocks finds the same.
    for (size_t block : {1u, 2u, 3u, 7u, 8u, 9u}) EXPECT_EQ(scan(c.text, block), c.expected) << c.label << " / " << block;
  }
}

TEST(BbsListScanner, NameIsAtMost60BytesBeforeTheNumber) {
  // The line has 100 + 14 + 8 = 122 bytes. The 60 before the number start at 122 - 68 = 54, so the
  // name keeps 46 of the x's and the 14 bytes of "Long Name BBS ".
  std::string line = std::string(100, 'x') + "Long Name BBS " + "555-1234";
  std::vector<Found> found = scan(line);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, line.substr(line.size() - 68, 60));
  EXPECT_EQ(scan(line, 5), found);
}

TEST(BbsListScanner, TheSinkStopsTheScan) {
  std::string text;
  // A line is 16 bytes, so a block of 4096 holds 256 of them and the stop at 300 falls in the
  // middle of the second block.
  for (int i = 0; i < 400; ++i) text += "Board 555-" + std::to_string(1000 + i) + "\r\n";
  EXPECT_EQ(scan(text).size(), 400u);
  std::vector<Found> first300 = scan(text, 4096, 300);
  ASSERT_EQ(first300.size(), 300u);
  EXPECT_EQ(first300[299].number, "555-1299");
}

std::string fixture(const char* name) {
  // Binary mode leaves the CR LF pairs as they are in the file. A file that cannot be opened gives
  // an empty string, which the callers assert against.
  std::ifstream in(test::fixturePath(std::string("bbslists/") + name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Real lists: numbers come out of their own lines with the board's name in front.
TEST(BbsListScanner, RealLists) {
  KORV_SKIP_WITHOUT_FIXTURES();
  std::string fireEscape = fixture("314bbs199401.txt");
  ASSERT_FALSE(fireEscape.empty());
  std::vector<Found> found = scan(fireEscape);
  ASSERT_GT(found.size(), 300u);
  EXPECT_EQ(found[0], (Found{"225-8821", "4 Star BBS                   -- - "}));
  EXPECT_EQ(found[1], (Found{"731-7935", "Absolute Value               02 - "}));
  EXPECT_EQ(scan(fireEscape, 4096), found);

  std::string wildList = fixture("WCLIST.TXT");
  ASSERT_FALSE(wildList.empty());
  std::vector<Found> wild = scan(wildList, 1000);
  ASSERT_GT(wild.size(), 300u);
  // These hold for whatever the list contains: a name stays on its own line and within 60 bytes,
  // and a number begins with a digit because leading minus signs are passed over.
  for (const Found& f : wild) {
    EXPECT_EQ(f.name.find_first_of("\r\n"), std::string::npos);
    EXPECT_LE(f.name.size(), 60u);
    EXPECT_TRUE(f.number[0] >= '0' && f.number[0] <= '9');
  }
}

}  // namespace
}  // namespace korv
