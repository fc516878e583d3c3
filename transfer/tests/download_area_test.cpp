// Safe downloads: what a receiving program left in the receiving directory is moved into the
// download directory under the rules.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/machine_config.h"
#include "platform/sim/sim_machine.h"
#include "transfer/download_area.h"

namespace korv {
namespace {

namespace fs = std::filesystem;

// Sorted because directory iteration has no fixed order. Subdirectories and dot names are listed
// too, so a receiving directory left behind would appear in the result.
std::vector<std::string> listing(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The mode is set with chmod after writing, so the umask cannot take bits away from it. A failed
// open ends this helper only, not the test that called it.
void put(const std::string& path, const std::string& contents, mode_t mode = 0644) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(contents.data(), 1, contents.size(), f);
  fclose(f);
  chmod(path.c_str(), mode);
}

TEST(DownloadArea, FilesMoveInUnderTheRules) {
  TempDir dir;
  dir.write("SCRIPTS.CFG", "mine");
  dir.write("FILE.ZIP", "old");
  dir.write("FILE-1.ZIP", "older");
  dir.write("readme", "old");
  MachineConfig config;
  config.parse("program.MYPROG.EXE = true\n");
  // The configured MYPROG.EXE and the command interpreter 4DOS.COM both go into the rules; the
  // table below expects files with these names to be refused, the first one in lower case.
  DownloadRules rules = suiteDownloadRules(config, "C:\\DOS\\4DOS.COM");

  ReceiveArea area;
  ASSERT_TRUE(area.open(dir.path()));
  std::string in = area.hostPath();
  // The receiving directory lies inside the download directory, and only its owner may enter it
  // (0700).
  EXPECT_EQ(in.substr(0, dir.path().size() + 1), dir.path() + "/");
  struct stat st{};
  ASSERT_EQ(stat(in.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Given execute bits on purpose, so that the mode check at the end has something to find
  // removed.
  put(in + "/NEW.TXT", "new", 0755);
  put(in + "/file.zip", "newer");         // FILE.ZIP and FILE-1.ZIP are taken, whatever the case
  put(in + "/README", "new");
  put(in + "/scripts.cfg", "planted");
  put(in + "/korvmach.cfg", "program.DSZ.COM = evil");
  put(in + "/GO.BAT", "evil");
  put(in + "/LOGIN.SCR", "evil");
  put(in + "/DSZ.COM", "evil", 0755);
  put(in + "/myprog.exe", "evil", 0755);
  put(in + "/4DOS.COM", "evil");
  // A backslash and a colon are ordinary characters in a host file name but a separator and a
  // drive mark in a DOS path, so both names have to be refused.
  put(in + "/..\\x", "evil");
  put(in + "/C:X", "evil");
  put(in + "/tab\tname", "evil");
  put(in + "/.profile", "evil");
  fs::create_directory(in + "/sub");
  // The directory is refused as a whole: `sub` gets one entry in the table and the file inside it
  // gets none.
  put(in + "/sub/inner", "evil");
  fs::create_symlink("/etc/passwd", in + "/link");

  // False means the transfer did not fail, so nothing is treated as a partial file. The call also
  // removes the receiving directory, as the last check shows.
  std::vector<Arrival> got = area.settle(&rules, false);
  std::map<std::string, std::pair<std::string, ArrivalOutcome>> byName;
  for (const Arrival& a : got) byName[a.received] = {a.storedAs, a.outcome};
  using O = ArrivalOutcome;
  // Numbers go before the extension and count up until no name matches in any case: file.zip meets
  // FILE.ZIP, file-1.zip meets FILE-1.ZIP, so it becomes file-2.zip. README has no extension and
  // gets its number at the end.
  const std::map<std::string, std::pair<std::string, ArrivalOutcome>> want = {
      {"NEW.TXT", {"NEW.TXT", O::Kept}},
      {"file.zip", {"file-2.zip", O::Renamed}},
      {"README", {"README-1", O::Renamed}},
      {"scripts.cfg", {"", O::Refused}},
      {"korvmach.cfg", {"", O::Refused}},
      {"GO.BAT", {"", O::Refused}},
      {"LOGIN.SCR", {"", O::Refused}},
      {"DSZ.COM", {"", O::Refused}},
      {"myprog.exe", {"", O::Refused}},
      {"4DOS.COM", {"", O::Refused}},
      {"..\\x", {"", O::Refused}},
      {"C:X", {"", O::Refused}},
      {"tab\tname", {"", O::Refused}},
      {".profile", {"", O::Refused}},
      {"sub", {"", O::Refused}},
      {"link", {"", O::Refused}},
  };
  EXPECT_EQ(byName, want);
  // The order is by byte value: '-' sorts before '.', and capitals before small letters.
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"FILE-1.ZIP", "FILE.ZIP", "NEW.TXT", "README-1",
                                                           "SCRIPTS.CFG", "file-2.zip", "readme"}));
  EXPECT_EQ(dir.read("SCRIPTS.CFG"), "mine");
  EXPECT_EQ(dir.read("FILE.ZIP"), "old");
  EXPECT_EQ(dir.read("file-2.zip"), "newer");
  ASSERT_EQ(stat(dir.file("NEW.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0111, 0u) << "nothing received is executable";
  EXPECT_FALSE(fs::exists(in));
}

TEST(DownloadArea, ProtectedNamesOnlyWhereTheRulesApplyAndThePartialFile) {
  TempDir dir;
  ReceiveArea area;
  // The trailing slash checks that the directory may be given with or without one.
  ASSERT_TRUE(area.open(dir.path() + "/"));
  std::string in = area.hostPath();
  put(in + "/DONE.BAT", "whole");
  // A file that arrived whole carries the sender's time; the one being written when the transfer
  // failed has a time from the transfer.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, (in + "/DONE.BAT").c_str(), old, 0);
  put(in + "/HALF.ZIP", "half");
  dir.write("HALF.ZIP.partial", "an earlier one");
  // No rules and a failed transfer. DONE.BAT, a kind of name the rules above refuse, is therefore
  // kept, and only the file with the recent time counts as partial.
  std::vector<Arrival> got = area.settle(nullptr, true);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].received, "DONE.BAT");
  EXPECT_EQ(got[0].outcome, ArrivalOutcome::Kept);  // not the current directory: no protected names
  // HALF.ZIP.partial is taken, so the number goes in front of the last extension:
  // HALF.ZIP-1.partial. The earlier part is not overwritten.
  EXPECT_EQ(got[1].storedAs, "HALF.ZIP-1.partial");
  EXPECT_EQ(got[1].outcome, ArrivalOutcome::Partial);
  EXPECT_EQ(dir.read("HALF.ZIP-1.partial"), "half");

  ReceiveArea missing;
  // Opening fails when the download directory does not exist.
  EXPECT_FALSE(missing.open(dir.file("no-such-directory")));
}

TEST(DownloadArea, NamesAndPaths) {
  for (const char* plain : {"FILE.ZIP", "a b", "x.", "NAME-1"}) EXPECT_TRUE(plainFileName(plain)) << plain;
  for (const char* bad : {"", ".", "..", "../x", "/tmp/x", "a/b", "..\\x", "C:X", ".hidden", "a\x7f", "a\nb"}) {
    EXPECT_FALSE(plainFileName(bad)) << bad;
  }
  // A backslash is added only where one is needed: "C:\DL" gets one, "C:\DL\" does not. An empty
  // directory and a bare "D:" get none, since "\r\" or "D:\r\" would mean the root instead of the
  // current directory.
  EXPECT_EQ(receivingDosDirectory("C:\\DL\\", ".korv-receiving-x"), "C:\\DL\\.korv-receiving-x\\");
  EXPECT_EQ(receivingDosDirectory("C:\\DL", "r"), "C:\\DL\\r\\");
  EXPECT_EQ(receivingDosDirectory("", "r"), "r\\");
  EXPECT_EQ(receivingDosDirectory("D:", "r"), "D:r\\");
}

}  // namespace
}  // namespace korv
