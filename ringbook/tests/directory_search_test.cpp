/*
 * Searches directory text held in memory and compares the report lines made from the hits. A hit
 * is located by counting lines, five to an entry, so the tests cover the line-end spellings as
 * well as the matching itself. Matching ignores case and must find a text wherever it lies, also
 * across two read blocks.
 */
#include <gtest/gtest.h>

#include "dialing/directory_format.h"
#include "ringbook/directory_search.h"

namespace korv {
namespace {

// Turns each hit into its report line as it arrives, so the result also shows the order of the
// hits.
std::vector<std::string> search(const std::string& bytes, const std::string& text) {
  MemorySource source(bytes);
  std::vector<std::string> lines;
  searchDirectory(source, text, [&](const SearchHit& hit) { lines.push_back(searchReportLine(hit)); });
  return lines;
}

Directory sample() {
  Directory d;
  d[0] = {"The Night Owl BBS", "555-1234", "", "0", "0"};
  d[1] = {"Dragon's Lair", "555-9876", "DRAGON.SCR", "2", "9600"};
  // The com port holds a text on purpose: searching "bbs" must report this entry twice, once for
  // each field.
  d[2] = {"Pirate Bbs", "555-4444", "", "bbs", "2400"};
  d[299] = {"Last", "555-0300", "", "", "aab"};
  return d;
}

TEST(DirectorySearch, ReportsEntryAndFieldOfEveryHit) {
  const std::string file = formatDirectory(sample());
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"bbs", {"Text found at entry 1: Name", "Text found at entry 3: Name", "Text found at entry 3: Com Port"}},
      {"555-98", {"Text found at entry 2: Number"}},
      {"dragon", {"Text found at entry 2: Name", "Text found at entry 2: Script"}},
      {"9600", {"Text found at entry 2: Baudrate"}},
      {"AAB", {"Text found at entry 300: Baudrate"}},
      {"nowhere", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(search(file, c.text), c.lines) << c.text;
}

TEST(DirectorySearch, HitsDoNotOverlapAndBrokenPartialMatchesAreNotMissed) {
  // "aa" fits at three places in "aaaa", but the search goes on behind a hit, which leaves two.
  EXPECT_EQ(search("aaaa\r\n", "aa").size(), 2u);
  EXPECT_EQ(search("AAAB\r\n", "aab").size(), 1u);   // a restart inside the broken match
  // After "aba" the next byte breaks the match. The text starts at the second "ab", inside the
  // part already matched, so starting over behind the mismatch would miss it.
  EXPECT_EQ(search("ababac\r\n", "abac").size(), 1u);
  EXPECT_EQ(search("xbbbs\r\n", "BBS").size(), 1u);
}

TEST(DirectorySearch, CountsLineEndsAsTheReaderDoes) {
  // The same fourth line of entry 3 in three spellings of the line end.
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    std::string file;
    // Line index 13 is 5 * 2 + 3, the fourth line of the third entry, which is the com port.
    for (int i = 0; i < 14; ++i) file += std::string(i == 13 ? "hit" : "x") + eol;
    EXPECT_EQ(search(file, "HIT"), (std::vector<std::string>{"Text found at entry 3: Com Port"})) << eol[0];
  }
}

// The search reads through the file in blocks; a hit across two of them is still found.
TEST(DirectorySearch, HitAcrossReadBlocks) {
  // The first "b" is byte 65535 and the second byte 65536, so the hit straddles a 64 KiB boundary.
  std::string file = std::string(65535, 'x') + "bbs\r\n";
  EXPECT_EQ(search(file, "BBS").size(), 1u);
}

}  // namespace
}  // namespace korv
