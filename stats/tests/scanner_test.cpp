/*
 * Checks the parts of the count apart from the program: the matcher, the two ways of reading an
 * entry, the scanner and the time format. Logs are strings in memory, and total() takes them along
 * the program's path, from typed entry to digits, to pattern, to scanner. Matcher and scanner keep
 * their state between buffers, so their main cases are repeated with the input cut into different
 * sizes, and the answer must not depend on the cut. finish() is asked only after the last piece.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/connect_time_scanner.h"
#include "stats/entry_pattern.h"
#include "stats/log_scan.h"
#include "stats/pattern_matcher.h"
#include "stats/tests/log_builder.h"

namespace korv::stats {
namespace {

using testing::connected;
using testing::dropped;
using testing::logLine;

// Feeds `log` in pieces of `piece` bytes, so that matches and times span buffers.
uint64_t total(std::string_view typedEntry, const std::string& log, size_t piece = 0,
               ScanEnd* end = nullptr) {
  ConnectTimeScanner scanner(connectionPattern(entryDigits(typedEntry)));
  // Size 0 stands for the whole log in one piece.
  if (piece == 0) piece = log.size() + 1;
  for (size_t i = 0; i < log.size(); i += piece) {
    scanner.feed(std::string_view(log).substr(i, piece));
  }
  if (end) *end = scanner.finish();
  return scanner.totalSeconds();
}

TEST(PatternMatcher, MismatchRestartsWithoutRetryingTheByte) {
  struct Case {
    std::string pattern, text;
    int matches;
  };
  // After a full match the search starts over behind its last byte, so matches do not overlap:
  // "aaa" holds "aa" once. In "M Main Menu" the blank breaks the first try, and the next M starts
  // afresh.
  const std::vector<Case> cases = {
      {"Connected to #7", "xxConnected to #7xx", 1},
      {"Connected to #7", "Connected to #7Connected to #7", 2},
      // The second C breaks the match and is not taken as a new start.
      {"Connected to #7", "CConnected to #7", 0},
      {"Connected to #7", "Connected to Connected to #7", 0},
      {"Main Menu", "MaMain Menu", 0},
      {"Main Menu", "MMain Menu", 0},
      {"Main Menu", "M Main Menu", 1},
      {"aa", "aaa", 1},
      {"aa", "aaaa", 2},
      {"x", "", 0},
  };
  for (const Case& c : cases) {
    // From one byte at a time up to the whole text in a single call.
    for (size_t piece = 1; piece <= c.text.size() + 1; ++piece) {
      PatternMatcher matcher(c.pattern);
      int matches = 0;
      for (size_t i = 0; i < c.text.size(); i += piece) {
        std::string_view chunk = std::string_view(c.text).substr(i, piece);
        const auto* data = reinterpret_cast<const uint8_t*>(chunk.data());
        size_t at = 0;
        // feed() stops right behind a match, so it is called again for the rest of the chunk; it
        // consumes at least one byte each time, so the loop ends.
        while (at < chunk.size()) {
          bool found = false;
          at += matcher.feed(data + at, chunk.size() - at, found);
          matches += found;
        }
      }
      EXPECT_EQ(matches, c.matches) << c.pattern << " in " << c.text << " by " << piece;
    }
  }
}

TEST(EntryPattern, DigitsWithoutLeadingZeros) {
  struct Case {
    std::string typed, digits;
  } cases[] = {
      {"7", "7"}, {"007", "7"}, {"#7", "7"}, {" 1 2 ", "12"}, {"100", "100"},
      {"", ""}, {"abc", ""}, {"0", ""}, {"0000", ""}, {"-05", "5"},
  };
  for (const auto& c : cases) EXPECT_EQ(entryDigits(c.typed), c.digits) << c.typed;
}

TEST(EntryPattern, CommandLineEntryConvertsAsANumber) {
  struct Case {
    std::string argument;
    // No value, written {}, means that the argument must be refused.
    std::optional<int32_t> value;
  } cases[] = {
      {"12", 12},        {"  12", 12},   {"007", 7},   {"+3", 3},        {"-3", -3},
      {"12 ", {}},       {"#12", {}},    {"12a", {}},  {"", {}},         {"  ", {}},
      {"-", {}},         {"2147483647", 2147483647}, {"2147483648", {}}, {"99999999999999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseEntryArgument(c.argument), c.value) << c.argument;
}

TEST(ConnectTimeScanner, TotalsFromTheLog) {
  // The drop time is 1 * 3600 + 2 * 60 + 3 = 3723 s. The lines between connection and drop must
  // not disturb the search.
  const std::string pair3 = logLine("Korvalin Plus started.") + connected(3) + logLine("Carrier detected.") +
                            logLine("Capture to CAP.TXT") + dropped(1, 2, 3) + logLine("Korvalin Plus exited.");
  struct Case {
    const char* name;
    std::string entry;
    std::string log;
    uint64_t seconds;
  };
  const std::vector<Case> cases = {
      {"one pair", "3", pair3, 3723},
      {"two pairs", "3", pair3 + pair3, 2 * 3723},
      {"other entries ignored", "3", connected(4) + dropped(0, 5, 0) + pair3, 3723},
      // No end mark after the number: 5 also finds 50-59 and 500-599.
      {"entry 5 counts 50-59", "5",
       connected(5) + dropped(0, 0, 1) + connected(52) + dropped(0, 0, 10) + connected(517) + dropped(0, 1, 0) +
           connected(15) + dropped(1, 0, 0),
       71},
      {"entry 12 does not count 1", "12", connected(1) + dropped(0, 0, 9) + connected(12) + dropped(0, 0, 1), 1},
      {"typed 007", "007", connected(7) + dropped(0, 0, 7), 7},
      {"typed #7", "#7", connected(7) + dropped(0, 0, 7), 7},
      {"no drop line", "3", connected(3) + logLine("Korvalin Plus exited."), 0},
      // The first connection's search takes the only drop line; the second finds none.
      {"two connections, one drop", "3", connected(3) + connected(3) + dropped(0, 10, 0), 600},
      {"drop consumed though it belongs to another entry", "3", connected(3) + connected(4) + dropped(0, 0, 30) +
                                                                    dropped(0, 0, 40), 30},
      {"ten hours", "3", connected(3) + dropped(10, 0, 0), 36000},
      {"zero-padded fields", "3", connected(3) + logLine("Carrier dropped after 01:02:03"), 3723},
      {"only digits of a field count", "3", connected(3) + logLine("Carrier dropped after x1:2y:??"), 3600 + 120},
      {"separators are not checked", "3", connected(3) + logLine("Carrier dropped after  1- 2- 3"), 3723},
      {"empty log", "3", "", 0},
      {"no digits counts every connection", "", connected(3) + dropped(0, 0, 1) + connected(250) + dropped(0, 0, 2), 3},
      {"zeros only counts every connection", "000", connected(3) + dropped(0, 0, 1) + connected(9) + dropped(0, 0, 2),
       3},
      {"drop line at the very end adds nothing", "3", connected(3) + "Carrier dropped after ", 0},
  };
  for (const Case& c : cases) {
    // Pieces of 1 cut every pattern and time, and 7 is less than the eight bytes of a time, so
    // each time spans buffers.
    for (size_t piece : {size_t{0}, size_t{1}, size_t{7}}) {
      ScanEnd end{};
      EXPECT_EQ(total(c.entry, c.log, piece, &end), c.seconds) << c.name << " in pieces of " << piece;
      EXPECT_EQ(end, ScanEnd::complete) << c.name;
    }
  }
}

TEST(ConnectTimeScanner, LogEndingInsideTheTimeIsReported) {
  // One or seven bytes of the time count as cut short, eight as complete. A log that ends before
  // the first byte of the time is complete too, as the last case of the test above shows.
  for (std::string_view cut : {" ", " 1: 2: ", " 1: 2: 3"}) {
    ScanEnd end{};
    std::string log = connected(3) + "Carrier dropped after " + std::string(cut);
    uint64_t seconds = total("3", log, 0, &end);
    if (cut.size() == kTimeFieldBytes) {
      EXPECT_EQ(end, ScanEnd::complete);
      EXPECT_EQ(seconds, 3723u);
    } else {
      EXPECT_EQ(end, ScanEnd::truncatedTime) << cut;
    }
  }
}

TEST(ConnectTimeFormat, HoursMinutesSecondsWithoutPadding) {
  EXPECT_EQ(formatConnectTime(0), "0:0:0");
  EXPECT_EQ(formatConnectTime(3600 + 5 * 60 + 9), "1:5:9");
  EXPECT_EQ(formatConnectTime(2 * 3723), "2:4:6");
  // Hours are not wrapped into days, so they can grow to three digits.
  EXPECT_EQ(formatConnectTime(100 * 3600 + 59), "100:0:59");
}

}  // namespace
}  // namespace korv::stats
