// The viewing tools' loops on a session: the picker's pages and answer, the ring dump's "X" out of
// the scrollback viewer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/sim_machine.h"
#include "session/stand_in_session.h"
#include "viewing/file_picker.h"
#include "viewing/scrollback_buffer.h"
#include "session/viewing_screens.h"

namespace korv {
namespace {

// The session is built on the machine and the machine on the directory, so the members must stay
// in this order.
class ViewingScreensTest : public ::testing::Test {
 protected:
  ViewingScreensTest() {
    screen().write("status");
    screen().setWindow(1, 2, kScreenColumns, kScreenRows);
    // Eight letters from column 1 leave the cursor at column 9, the place where the picker test
    // expects it back.
    screen().write("terminal");
  }
  Screen& screen() { return machine.screen(); }

  TempDir dir;
  SimMachine machine{dir.path()};
  StandInSession session{machine};
};

TEST_F(ViewingScreensTest, PickerPagesOnPageDownAndPutsTheMasksDirectoryInFront) {
  ::mkdir(dir.file("sub").c_str(), 0755);
  for (int i = 0; i < 31; ++i) dir.write("sub/F" + std::to_string(i) + ".TXT", "x");
  std::string firstPage, secondPage;
  // Times are in microseconds: the first page is read at 1000, Page Down comes at 2000, the second
  // page is read at 3000 and the answer is typed at 4000.
  machine.at(1000, [&] { firstPage = screen().rowText(1); });
  machine.typeAt(2000, Key{0, scan::kPgDn});
  machine.at(3000, [&] {
    for (int row = kPickerBox.top; row < kPickerBox.top + 2; ++row)
      secondPage += screen().rowText(row).substr(kPickerBox.left + 2, 8) + "|";
  });
  machine.typeTextAt(4000, "typed.txt\r");
  const VideoMemory before = screen().video();
  EXPECT_EQ(session.prompts.pickFile("sub/*.TXT"), "sub/typed.txt");
  EXPECT_EQ(firstPage.substr(0, 18), "Page Down for more");
  // The second page holds the one name that did not fit the first.
  EXPECT_EQ(secondPage.substr(0, 1), "F") << secondPage;
  // Each row adds eight characters and a bar, so from index 8 come the first bar, a blank second
  // row and its bar.
  EXPECT_EQ(secondPage.substr(8), "|        |") << secondPage;
  EXPECT_EQ(screen().video(), before);
  EXPECT_EQ(screen().window().top, 2);
  EXPECT_EQ(screen().whereX(), 9);
}

TEST_F(ViewingScreensTest, OneMatchIsTakenWithoutAQuestion) {
  dir.write("ONLY.ANS", "x");
  EXPECT_EQ(session.prompts.pickFile("*.ANS"), "ONLY.ANS");
}

TEST_F(ViewingScreensTest, ExitAtTheRingDumpsQuestionLeavesTheViewer) {
  ScrollbackBuffer ring;
  ASSERT_TRUE(ring.allocate());
  ring.clear();
  dir.write("RING.TXT", "kept");
  const VideoMemory before = screen().video();
  // Alt-C asks for the ring dump, ring.txt names the file already there, and X with Enter answers
  // the question that follows.
  machine.typeKey(Key{0, scan::altLetter('C')});
  machine.typeKeys("ring.txt\rX\r");
  runScrollbackViewer(session, ring);
  EXPECT_EQ(dir.read("RING.TXT"), "kept");
  EXPECT_EQ(screen().video(), before);
  // No key is left over, so the viewer closed on that answer without waiting for another.
  EXPECT_FALSE(machine.keyboard().keyPressed());
}

}  // namespace
}  // namespace korv
