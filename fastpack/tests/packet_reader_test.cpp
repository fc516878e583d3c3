/*
 * Checks the packet reader and the FastScreen list functions on strings in memory, without a
 * machine or files. readParts drives a PacketReader through a whole packet and gathers its parts,
 * so that a test can compare them with the expected ones; it runs with several buffer sizes
 * because the result must not depend on where the chunks are cut. The list tests feed lines to the
 * parser and check the numbering rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fastpack/fastscn_list.h"
#include "fastpack/packet_reader.h"

namespace korv::fastpack {
namespace {

const std::string kSeparator(20, '{');

struct Part {
  std::string id, menu;
  bool operator==(const Part&) const = default;
};

// Reads a whole packet the way the installer does; `ok` is false when the packet is refused or
// ends inside an ID.
std::vector<Part> readParts(const std::string& packet, size_t bufferSize, bool& ok) {
  MemorySource source(packet);
  BufferedInput input(source, bufferSize);
  PacketReader reader(input);
  std::vector<Part> parts;
  ok = reader.readSeparator();
  bool more = ok;
  while (more) {
    Part part;
    if (!reader.readScreenId(part.id)) {
      ok = false;
      break;
    }
    // One menu can arrive in several pieces, so they are appended and not assigned.
    PartEnd end = reader.copyMenu([&](std::span<const uint8_t> bytes) { part.menu.append(bytes.begin(), bytes.end()); });
    parts.push_back(part);
    // A separator with nothing behind it ends the packet normally; without hasMore the next ID
    // read would fail and turn `ok` false.
    more = end == PartEnd::separator && reader.hasMore();
  }
  return parts;
}

TEST(PacketReader, SplitsPartsByCountingBraces) {
  // id2 begins with braces to show that an ID is taken by length: they must not count towards a
  // separator.
  const std::string id1 = "ABCDEFGHIJKL", id2 = "{{mnopqrstuv";
  struct Case {
    const char* name;
    std::string packet;
    std::vector<Part> parts;
  };
  const std::vector<Case> cases = {
      {"one part", kSeparator + id1 + "Main menu\r\n", {{id1, "Main menu\r\n"}}},
      {"two parts", kSeparator + id1 + "one" + kSeparator + id2 + "two", {{id1, "one"}, {id2, "two"}}},
      {"a run of five braces is menu text", kSeparator + id1 + "a{{{{{b", {{id1, "a{{{{{b"}}},
      {"nineteen braces are menu text", kSeparator + id1 + std::string(19, '{') + "x",
       {{id1, std::string(19, '{') + "x"}}},
      {"braces at the end are dropped", kSeparator + id1 + "menu{{{", {{id1, "menu"}}},
      // Twenty-five braces: twenty end the part, the other five begin the next ID.
      {"a long run starts the next part", kSeparator + id1 + "m" + std::string(25, '{') + "1234567menu",
       {{id1, "m"}, {"{{{{{1234567", "menu"}}},
      {"separator at the very end", kSeparator + id1 + "m" + kSeparator, {{id1, "m"}}},
      {"empty menu", kSeparator + id1, {{id1, ""}}},
      {"binary bytes", kSeparator + id1 + std::string("\0\x1b[0m\xff", 6), {{id1, std::string("\0\x1b[0m\xff", 6)}}},
  };
  for (const Case& c : cases) {
    // Size 1 puts each byte in a chunk of its own, 19 is one too short for a separator, so each
    // one spans chunks, and 65536 takes the whole packet at once.
    for (size_t bufferSize : {size_t{1}, size_t{3}, size_t{19}, size_t{65536}}) {
      bool ok = false;
      EXPECT_EQ(readParts(c.packet, bufferSize, ok), c.parts) << c.name << ", buffer " << bufferSize;
      EXPECT_TRUE(ok) << c.name;
    }
  }
}

TEST(PacketReader, RefusesWhatIsNoPacket) {
  for (const std::string& packet : {std::string(), std::string(19, '{'), std::string(19, '{') + "x" + "ABCDEFGHIJKL",
                                    "Main menu" + kSeparator}) {
    // Starts as the opposite of what is expected, so the check fails if readParts leaves it unset.
    bool ok = true;
    EXPECT_TRUE(readParts(packet, 7, ok).empty());
    EXPECT_FALSE(ok) << packet;
  }
  bool ok = true;
  readParts(kSeparator + "ABCDEFGHIJK", 7, ok);  // one byte short of an ID
  EXPECT_FALSE(ok);
  // The first part is whole, but the second ID has only 5 of its 12 bytes, which is enough to
  // refuse the packet.
  readParts(kSeparator + "ABCDEFGHIJKLm" + kSeparator + "short", 7, ok);
  EXPECT_FALSE(ok);
}

TEST(FastScreenList, ReadsPairsAsTheTerminalDoes) {
  auto parse = [](std::vector<std::string> lines) {
    // Local to each call, so every parse starts at its first line.
    size_t next = 0;
    return parseFastScreenList([&](std::string& line) {
      if (next == lines.size()) return false;
      line = lines[next++];
      return true;
    });
  };
  // Five lines give two pairs and a leftover. "FASTSCN.2TOOLONG" is cut to 12 characters as well,
  // which leaves "FASTSCN.2TOO".
  FastScreenTable table = parse({"ABCDEFGHIJKL", "FASTSCN.1", "Main Menu and more", "FASTSCN.2TOOLONG", "odd"});
  ASSERT_EQ(table.count, 2);  // the trigger without a file name is dropped
  EXPECT_EQ(table.entries[0].trigger, "ABCDEFGHIJKL");
  EXPECT_EQ(table.entries[0].screenFile, "FASTSCN.1");
  EXPECT_EQ(table.entries[1].trigger, "Main Menu an");  // first 12 characters
  EXPECT_EQ(table.entries[1].screenFile, "FASTSCN.2TOO");

  std::vector<std::string> many;
  // Offers 31 pairs, one more than the table holds; the last kept is entries[29], which is number
  // 30.
  for (int i = 1; i <= 31; ++i) {
    many.push_back("ID" + std::to_string(i));
    many.push_back(screenFileName(i));
  }
  table = parse(many);
  EXPECT_EQ(table.count, kMaxFastScreens);
  EXPECT_EQ(table.entries[29].screenFile, "FASTSCN.30");
}

TEST(FastScreenList, NumbersNewEntriesFromCompletePairs) {
  EXPECT_EQ(nextEntryNumber(0), 1);
  // Half the lines, rounded down, plus one: 6 lines give 3 + 1 = 4, and 59 give 29 + 1 = 30, the
  // odd line being ignored.
  EXPECT_EQ(nextEntryNumber(6), 4);
  EXPECT_EQ(nextEntryNumber(59), 30);
  EXPECT_FALSE(listIsFull(59));
  EXPECT_TRUE(listIsFull(60));
  EXPECT_EQ(formatEntry("ABCDEFGHIJKL", 7), "ABCDEFGHIJKL\r\nFASTSCN.7\r\n");
}

}  // namespace
}  // namespace korv::fastpack
