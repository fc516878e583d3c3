#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_machine.h"
#include "platform/text_lines.h"

namespace korv {
namespace {

constexpr size_t kEdge = TextLines::kDefaultBuffer;

struct Case {
  const char* name;
  std::string bytes;
  size_t keep;                      // the most kept of a line
  std::vector<std::string> ending;  // the lines when Ctrl-Z ends the text
  std::vector<std::string> binary;  // the lines when it is text
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"every line end", "one\r\ntwo\nthree\rfour\r\n\r\nlast", 255,
       {"one", "two", "three", "four", "", "last"}, {"one", "two", "three", "four", "", "last"}},
      {"empty lines", "\r\n\n\r\r\nx\r\n", 255, {"", "", "", "", "x"}, {"", "", "", "", "x"}},
      {"empty data", "", 255, {}, {}},
      {"one line end only", "\n", 255, {""}, {""}},
      {"CR at the very end", "a\r", 255, {"a"}, {"a"}},
      {"Ctrl-Z inside a line", "a\r\nb\x1A" "c\r\nd\r\n", 255, {"a", "b"}, {"a", "b\x1A" "c", "d"}},
      {"Ctrl-Z at a line start", "a\r\n\x1A" "b\r\n", 255, {"a"}, {"a", "\x1A" "b"}},
      {"Ctrl-Z after CR LF ends", "a\r\n\x1A", 255, {"a"}, {"a", "\x1A"}},
      {"cut lines", "abcdefgh\r\nxy\r\n", 3, {"abc", "xy"}, {"abc", "xy"}},
      {"nothing kept", "abc\r\n\r\nd", 0, {"", "", ""}, {"", "", ""}},
      {"CR LF split by the buffer", std::string(kEdge - 1, 'p') + "\r\nq\r\n", 255,
       {std::string(255, 'p'), "q"}, {std::string(255, 'p'), "q"}},
      {"lone CR at the buffer end", std::string(kEdge - 2, 'p') + "\r\rq", 255,
       {std::string(255, 'p'), "", "q"}, {std::string(255, 'p'), "", "q"}},
      {"line across the buffer", "a\r\n" + std::string(kEdge, 'p') + "z\r\nlast", std::string::npos,
       {"a", std::string(kEdge, 'p') + "z", "last"}, {"a", std::string(kEdge, 'p') + "z", "last"}},
  };
  return all;
}

std::vector<std::string> readAll(TextLines& lines, size_t keep) {
  std::vector<std::string> got;
  std::string line;
  while (lines.readLine(line, keep)) got.push_back(line);
  EXPECT_TRUE(line.empty());
  EXPECT_TRUE(lines.atEnd());
  EXPECT_FALSE(lines.readLine(line, keep));  // the end stays the end
  return got;
}

// The same lines from memory through buffers of every small size (so each line end and each
// Ctrl-Z falls on a buffer's edge somewhere) and from a file.
TEST(TextLines, LinesFromMemoryAndFiles) {
  TempDir dir;
  TextFile ending(CtrlZ::endsText), binary(CtrlZ::isText);  // one reader for every file, as in a run
  for (const Case& c : cases()) {
    for (CtrlZ mode : {CtrlZ::endsText, CtrlZ::isText}) {
      const auto& want = mode == CtrlZ::endsText ? c.ending : c.binary;
      for (size_t buffer : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, kEdge}) {
        if (buffer < kEdge && c.bytes.size() > 1000) continue;
        MemorySource source(c.bytes);
        TextLines lines(source, mode, buffer);
        EXPECT_EQ(readAll(lines, c.keep), want) << c.name << ", buffer " << buffer;
      }
      MemoryLines memory(c.bytes, mode);
      EXPECT_EQ(readAll(memory, c.keep), want) << c.name << " in memory";
      dir.write("T.TXT", c.bytes);
      TextFile& file = mode == CtrlZ::endsText ? ending : binary;
      ASSERT_TRUE(file.open(dir.file("T.TXT"))) << c.name;
      EXPECT_EQ(readAll(file.lines(), c.keep), want) << c.name << " from a file";
      EXPECT_FALSE(file.failed());
      file.close();
    }
  }
}

TEST(TextLines, SkipsLinesAndRefusesWhatIsNoFile) {
  MemoryLines lines("a\r\nb\nc", CtrlZ::isText);
  EXPECT_TRUE(lines.skipLine());
  std::string line;
  ASSERT_TRUE(lines.readLine(line));
  EXPECT_EQ(line, "b");
  EXPECT_TRUE(lines.skipLine());
  EXPECT_FALSE(lines.skipLine());

  TempDir dir;
  TextFile file;
  EXPECT_FALSE(file.open(dir.file("MISSING.TXT")));
  EXPECT_FALSE(file.open(dir.path()));  // a directory opens on Linux but is no text file
  EXPECT_FALSE(file.isOpen());
  FileSource source;
  EXPECT_FALSE(source.open(dir.path()));
}

TEST(FileSource, ReadsAtAPositionAndKnowsItsSize) {
  TempDir dir;
  dir.write("B.DAT", "0123456789");
  FileSource file;
  ASSERT_TRUE(file.open(dir.file("B.DAT")));
  EXPECT_EQ(file.size(), 10u);
  ASSERT_TRUE(file.seek(6));
  char bytes[8];
  EXPECT_EQ(file.read(bytes, sizeof bytes), 4u);
  EXPECT_EQ(std::string(bytes, 4), "6789");
  EXPECT_EQ(file.read(bytes, sizeof bytes), 0u);
  EXPECT_FALSE(file.failed());

  // Small reads come from a block read ahead, a seek forgets it, a large read takes the rest.
  std::string big;
  for (int i = 0; i < 3000; ++i) big += std::to_string(i % 10);
  dir.write("BIG.DAT", big + big + big);
  ASSERT_TRUE(file.open(dir.file("BIG.DAT")));
  std::string got(9000, '?');
  ASSERT_EQ(file.read(got.data(), 3), 3u);
  ASSERT_EQ(file.read(got.data() + 3, 5), 5u);
  ASSERT_TRUE(file.seek(2));
  ASSERT_EQ(file.read(got.data() + 2, 6), 6u);
  EXPECT_EQ(file.read(got.data() + 8, 8992), 8992u);
  EXPECT_EQ(got, big + big + big);
}

}  // namespace
}  // namespace korv
