// The file picker box: listing in directory order by DOS masks, the pages, the names it shows, and
// the answer it gives.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/machine_config.h"
#include "platform/sim/sim_machine.h"
#include "viewing/file_picker.h"

namespace korv {
namespace {

// The name shown in picker slot `i` of the page (0 to 29).
std::string shownAt(const Screen& screen, int i) {
  const int column = kPickerBox.left - 1 + (i < kPickerRows ? kPickerFirstColumn : kPickerSecondColumn);
  std::string text = screen.rowText(kPickerBox.top + i % kPickerRows, column, column + kPickerNameCells - 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<std::string> numbered(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("F" + std::to_string(i) + ".TXT");
  return names;
}

TEST(FilePicker, DirectoryPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"*.*", ""},           {"C:\\DL\\*.ZIP", "C:\\DL\\"}, {"C:*.TXT", "C:"},
      {"dl/sub/*.txt", "dl/sub/"}, {"DL\\", ""},  // the final character does not count
      {"", ""},
  };
  for (const auto& [mask, part] : cases) EXPECT_EQ(pickerDirectoryPart(mask), part) << mask;
}

TEST(FilePicker, NamesShownWholeOrClearlyCut) {
  const std::string cut = std::string("LONGFILENAME") + static_cast<char>(kPickerCutMark);
  const std::pair<std::string, std::string> cases[] = {
      {"README.TXT", "README.TXT"},
      {"12345678.123", "12345678.123"},
      {"thirteen.char", "thirteen.char"},             // 13: still whole
      {"LONGFILENAME.TEXT", cut},                     // cut, and marked so
      {"caf\xc3\xa9.txt", "caf\x82.txt"},             // UTF-8 shown in CP437
      {"snow\xe2\x98\x83.txt", "snow?.txt"},          // no CP437 glyph
      {"bad\xff\x01.txt", "bad??.txt"},               // not UTF-8, a control byte
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(pickerDisplayName(name), shown) << name;
}

TEST(FilePicker, ListsMatchesInDirectoryOrderWithDosMasks) {
  TempDir dir;
  MachineConfig config;
  DosFiles files{config, dir.path()};
  for (const char* name : {"b.txt", "A.TXT", "c.zip", "noext"}) dir.write(name, "x");
  ::mkdir(dir.file("sub.txt").c_str(), 0755);  // directories are not listed

  std::vector<std::string> expected;
  for (const DirEntry& e : files.find("*.TXT")) expected.push_back(e.name);
  FilePicker txt(files, "*.TXT");
  EXPECT_EQ(txt.names(), expected);
  EXPECT_EQ(txt.names().size(), 2u);
  EXPECT_EQ(FilePicker(files, "").names().size(), 4u);  // "*.*" matches names without a dot too
  EXPECT_EQ(FilePicker(files, "*.").names(), std::vector<std::string>{"noext"});

  // A host path and a DOS path with the directory part kept in the answer.
  FilePicker host(files, dir.path() + "/*.zip");
  Screen screen;
  host.start(screen);
  EXPECT_FALSE(host.morePages());
  EXPECT_EQ(host.oneMatch(), dir.path() + "/c.zip");
  EXPECT_EQ(host.answer(""), "");
  EXPECT_EQ(FilePicker(files, "C:\\TMP\\*.ZIP").answer("X.ZIP"), "C:\\TMP\\X.ZIP");
}

TEST(FilePicker, BoxAndPagesByPageDown) {
  Screen screen;
  screen.setWindow(1, 2, kScreenColumns, kScreenRows);
  FilePicker picker(numbered(65), "*.TXT");
  picker.start(screen);
  EXPECT_EQ(screen.window().left, kPickerBox.left);
  EXPECT_EQ(screen.attrAt(kPickerBox.left, kPickerBox.top) & 0xF0, 0x10);  // blue background
  EXPECT_EQ(screen.rowText(kPickerBox.bottom, kPickerBox.left, kPickerBox.left + 4), "*.TXT");
  EXPECT_EQ(screen.attrAt(kPickerBox.left, kPickerBox.bottom), kPickerMaskAttr);
  EXPECT_EQ(shownAt(screen, 0), "F1.TXT");
  EXPECT_EQ(shownAt(screen, 14), "F15.TXT");
  EXPECT_EQ(shownAt(screen, 15), "F16.TXT");  // second column
  EXPECT_EQ(shownAt(screen, 29), "F30.TXT");
  EXPECT_EQ(screen.attrAt(kPickerBox.left + 3, kPickerBox.top), kPickerNameAttr);
  EXPECT_TRUE(picker.morePages());

  picker.key(screen, Key{0, scan::kPgDn});
  EXPECT_EQ(shownAt(screen, 0), "F31.TXT");  // the name that did not fit comes first
  EXPECT_EQ(screen.rowText(kPickerBox.bottom, kPickerBox.left, kPickerBox.left + 4), "     ");
  EXPECT_TRUE(picker.morePages());
  picker.key(screen, Key{0, scan::kPgDn});
  EXPECT_EQ(shownAt(screen, 4), "F65.TXT");
  EXPECT_EQ(shownAt(screen, 5), "");
  EXPECT_FALSE(picker.morePages());
  EXPECT_EQ(picker.listed(), 65u);
  EXPECT_EQ(picker.oneMatch(), "");

  FilePicker stopped(numbered(31), "*.*");
  stopped.start(screen);
  stopped.key(screen, Key{27, 0});  // any other key ends the listing
  EXPECT_FALSE(stopped.morePages());
  EXPECT_EQ(stopped.listed(), 30u);
}

TEST(FilePicker, AMaskLongerThanTheBoxShowsItsEnd) {
  Screen screen;
  const std::string mask = "C:\\" + std::string(40, 'D') + "\\*.ANS";
  FilePicker picker(std::vector<std::string>{}, mask);
  picker.start(screen);
  const std::string row = screen.rowText(kPickerBox.bottom, kPickerBox.left, kPickerBox.right);
  EXPECT_EQ(static_cast<uint8_t>(row[0]), 174);
  EXPECT_EQ(row.substr(row.size() - 6), "\\*.ANS");
  EXPECT_EQ(screen.window().top, kPickerBox.top);  // nothing scrolled
  EXPECT_EQ(picker.oneMatch(), "");
}

}  // namespace
}  // namespace korv
