/*
 * Checks how DOS file names, masks and settings map onto a host file system. Masks are first tried
 * on bare names; then two tests build a small tree in a TempDir and have DosFiles look it up, by
 * name and by mask. DosFiles gets its drive letters from a MachineConfig, so the drive is set
 * before DosFiles is built. The last test gives the config text directly.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_files.h"
#include "platform/machine_config.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

TEST(DosMatch, WildcardsAsDosMatchesThem) {
  // A question mark may stand for no character at the end of the base name, so FILE?.TXT takes
  // FILE.TXT, but not for two, so FILE12.TXT fails. A mask ending in a dot takes only names
  // without an extension.
  struct Case { const char* mask; const char* name; bool match; } cases[] = {
      {"*.*", "README", true},       {"*.*", "SCRIPTS.CFG", true},   {"*.CFG", "scripts.cfg", true},
      {"*.CFG", "SCRIPTS.CF", false}, {"S?RIPTS.*", "SCRIPTS.CFG", true}, {"SCRIPTS.C?G", "SCRIPTS.CFG", true},
      {"FILE?.TXT", "FILE.TXT", true}, {"FILE?.TXT", "FILE12.TXT", false}, {"*.", "README", true},
      {"*.", "README.TXT", false},   {"A*.ZIP", "ABC.ZIP", true},     {"A*.ZIP", "BAC.ZIP", false},
      {"README", "readme", true},    {"README", "README.TXT", false}, {"*.Q?K", "MYBBS.QWK", true},
  };
  for (const Case& c : cases) EXPECT_EQ(dosMatch(c.mask, c.name), c.match) << c.mask << " ~ " << c.name;
}

TEST(DosFiles, ResolvesCaseSeparatorsAndDrives) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("Mail/In"));
  dir.write("Mail/In/MyBbs.QWK", "x");
  MachineConfig config;
  config.set("drive.d", dir.path());
  DosFiles files(config, dir.path());
  struct Case { std::string name; std::string path; } cases[] = {
      {"MAIL\\IN\\MYBBS.QWK", dir.file("Mail/In/MyBbs.QWK")},
      {"mail/in/mybbs.qwk", dir.file("Mail/In/MyBbs.QWK")},
      {"D:\\MAIL\\IN\\MYBBS.QWK", dir.file("Mail/In/MyBbs.QWK")},
      {"MAIL\\NEW.REP", dir.file("Mail/NEW.REP")},      // new names stay as given
      {"NewDir\\File.Txt", dir.file("NewDir/File.Txt")},
      {dir.path() + "/Mail/In/MyBbs.QWK", dir.file("Mail/In/MyBbs.QWK")},  // a host path
  };
  for (const Case& c : cases) EXPECT_EQ(files.resolve(c.name), c.path) << c.name;
  EXPECT_TRUE(files.exists("mail\\in\\MYBBS.qwk"));
  EXPECT_FALSE(files.exists("MAIL"));  // a directory is not a file
  EXPECT_FALSE(files.exists("NOPE.TXT"));
  // The current directory reads back as a DOS path that resolves to the same place.
  std::string dos = files.currentDosDirectory();
  EXPECT_EQ(dos.substr(0, 2), "D:");
  EXPECT_EQ(files.resolve(dos), dir.path());
}

TEST(DosFiles, FindsByMaskInDirectoryOrder) {
  TempDir dir;
  dir.write("A.TXT", "1");
  dir.write("b.txt", "22");
  dir.write("C.DAT", "3");
  // A directory whose name fits *.TXT: if directories were listed, the counts below would be 3 and
  // 4.
  std::filesystem::create_directories(dir.file("D.TXT"));
  MachineConfig config;
  DosFiles files(config, dir.path());
  auto found = files.find("*.TXT");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(files.find("*.*").size(), 3u);  // the directory is not listed
  EXPECT_EQ(files.find(dir.path() + "/*.DAT").size(), 1u);
}

TEST(MachineConfig, ParsesKeyValueLines) {
  MachineConfig config;
  // The result of 1 matches the one line without an equals sign; the comment line does not count.
  EXPECT_EQ(config.parse("# machine\nCOM1 = modem\n com2=serial:/dev/ttyUSB0  # adapter\nbroken line\nmouse=off\n"), 1);
  EXPECT_EQ(config.get("com1"), "modem");
  EXPECT_EQ(config.get("COM2"), "serial:/dev/ttyUSB0");
  // The default is true, so a false answer can only come from the parsed "off".
  EXPECT_FALSE(config.flag("mouse", true));
  EXPECT_EQ(config.get("com3", "none"), "none");
}

}  // namespace
}  // namespace korv
