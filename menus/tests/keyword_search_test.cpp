// The keyword search: the file search itself (found, not found, a header on the last line, an
// entry without end), and the search screen over the sim machine (where the word, the text and
// the messages land, in which colours, and the missing files).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/help_screen.h"
#include "menus/keyword_file.h"
#include "menus/tests/machine_console.h"

namespace korv {
namespace {

using Lines = std::vector<std::string>;

std::optional<Lines> search(const Lines& file, std::string_view keyword) {
  size_t at = 0;
  return searchKeywords([&](std::string& line) {
    if (at == file.size()) return false;
    line = file[at++];
    return true;
  }, keyword);
}

TEST(KeywordFile, Search) {
  const Lines file = {"\x14" "DIAL", "Dialing.", "\x18", "\x14" "lower", "small letters", "\x18",
                      "\x14" "MODEM",  "\x14" "ALT-K", "Line one", "", "\x18 not shown either", "after the end",
                      "\x14" "OPEN",   "runs to the end", "\x14" "SKIPPED HEADER", "last line", "\x14" "LAST"};
  struct Case {
    std::string keyword;
    std::optional<Lines> text;
  } cases[] = {
      {"DIAL", Lines{"Dialing."}},
      {"dial", Lines{"Dialing."}},
      {"MODEM", Lines{"Line one", ""}},  // two headers name one entry; neither is shown
      {"ALT-K", Lines{"Line one", ""}},
      {"lower", std::nullopt},  // what is typed becomes capitals: a header in small letters is never found
      {"OPEN", Lines{"runs to the end", "last line"}},
      {"LAST", std::nullopt},  // a header on the last line: not found
      {"NOTHING", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(search(file, keywordOf(c.keyword)), c.text) << c.keyword;
  EXPECT_EQ(keywordOf("alt-k modem \x84"), "ALT-K MODEM \x84");
}

class KeywordSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    screen().textColor(7);
    screen().textBackground(1);
  }
  Screen& screen() { return machine_.screen(); }
  // Runs the search with the keys typed; returns when it ends.
  void run(std::string_view keys) {
    machine_.typeKeys(keys);
    runKeywordSearch(console_, HelpPlaces{});
  }
  TempDir dir_;
  SimMachine machine_{dir_.path()};
  testing::MachineConsole console_{machine_};
};

TEST_F(KeywordSearch, FoundShowsTheTextInItsWindow) {
  dir_.write("KEYWORDS.DAT", "\x14MODEM\r\nThe modem.\r\n\r\nThird.\r\n\x18\r\n");
  VideoMemory picture;
  picture.fill(0x2E);  // a picture of dots on green
  dir_.write("KEYWORDS.SCN", std::string(picture.begin(), picture.end()));
  run("modem\rq");
  EXPECT_EQ(screen().rowText(2, 55, 59), "MODEM");
  EXPECT_EQ(screen().attrAt(55, 2), 0x0C);
  EXPECT_EQ(screen().rowText(4, 1, 14), "..The modem...");
  EXPECT_EQ(screen().attrAt(3, 4), 0x0B);
  EXPECT_EQ(screen().rowText(5, 3, 4), "..");  // an empty line writes nothing and goes on
  EXPECT_EQ(screen().rowText(6, 3, 8), "Third.");
  EXPECT_EQ(screen().rowText(7, 3, 8), "......");
  EXPECT_EQ(screen().rowText(20, 31, 48), "..................");
  EXPECT_EQ(screen().rowText(21, 18, 61), std::string(kAnotherKeyword));
  EXPECT_EQ(screen().attrAt(18, 21), 0x0C);
  EXPECT_EQ(screen().window().top, 1);
  EXPECT_EQ(screen().window().bottom, 25);
}

TEST_F(KeywordSearch, NotFoundAndAnother) {
  dir_.write("KEYWORDS.DAT", "\x14MODEM\r\nThe modem.\r\n\x18\r\n\x14LAST\r\n");
  run("last\rAmodem\rx");
  // Without KEYWORDS.SCN nothing paints over the first round's message.
  EXPECT_EQ(screen().rowText(20, 31, 48), std::string(kKeywordNotFound));
  EXPECT_EQ(screen().attrAt(31, 20), 0x0D);
  EXPECT_EQ(screen().rowText(4, 3, 12), "The modem.");
  EXPECT_EQ(screen().rowText(2, 55, 59), "MODEM");
}

TEST_F(KeywordSearch, TheMessagesOfMissingFiles) {
  run("x");
  EXPECT_EQ(screen().rowText(1, 1, static_cast<int>(kKeywordsMissing[0].size())), std::string(kKeywordsMissing[0]));
  EXPECT_EQ(screen().rowText(2, 1, static_cast<int>(kKeywordsMissing[1].size())), std::string(kKeywordsMissing[1]));
  EXPECT_EQ(screen().rowText(3, 1, static_cast<int>(kKeywordsMissing[2].size())), std::string(kKeywordsMissing[2]));
  EXPECT_EQ(screen().attrAt(1, 1), 0x1C);  // light red, on the background there was
  EXPECT_EQ(screen().rowText(21, 18, 61), std::string(kAnotherKeyword));

  // Without KEYWORDS.SCN the search runs over the screen that is there.
  dir_.write("KEYWORDS.DAT", "\x14X\r\ny\r\n");
  screen().setWindow(1, 1, 80, 25);
  screen().clearWindow();
  screen().gotoXY(1, 10);
  screen().write("terminal text");
  run("x\rx");
  EXPECT_EQ(screen().rowText(10, 1, 13), "terminal text");
  EXPECT_EQ(screen().rowText(4, 3, 3), "y");
}

TEST_F(KeywordSearch, AShortScreenFileIsAReadError) {
  dir_.write("KEYWORDS.DAT", "\x14X\r\ny\r\n");
  dir_.write("KEYWORDS.SCN", "short");
  machine_.typeKeys("x\rx");
  int code = runGuarded(machine_, [&] {
    runKeywordSearch(console_, HelpPlaces{});
    return 0;
  });
  EXPECT_EQ(code, 100);
  EXPECT_NE(machine_.fatalReports().find("KEYWORDS.SCN"), std::string::npos) << machine_.fatalReports();
}

}  // namespace
}  // namespace korv
