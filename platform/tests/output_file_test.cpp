/*
 * Checks buffered file writing, the translation of system errors to DOS numbers, and whole-file
 * replacement, using real files in a temporary directory. Written bytes may sit in the buffer
 * until flush or close, so each test reads a file back only after one of those has succeeded. One
 * OutputFile serves several opens in turn, each after the previous close. Failures are returned as
 * values, so the tests compare error numbers and message text.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/output_file.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

TEST(OutputFile, WritesCreatesAppendsAndRewinds) {
  TempDir dir;
  const std::string path = dir.file("OUT.DAT");
  OutputFile out;
  ASSERT_TRUE(out.open(path, OpenMode::create).ok());
  ASSERT_TRUE(out.write("first ").ok());
  // Six bytes are already written, so this brings the total to 11 more than kBufferSize: the order
  // must hold across the spill.
  ASSERT_TRUE(out.write(std::string(OutputFile::kBufferSize + 5, 'x')).ok());  // more than the buffer
  ASSERT_TRUE(out.write("!").ok());
  EXPECT_TRUE(out.close().ok());
  EXPECT_EQ(dir.read("OUT.DAT"), "first " + std::string(OutputFile::kBufferSize + 5, 'x') + "!");

  ASSERT_TRUE(out.open(path, OpenMode::create).ok());  // an old file is emptied
  ASSERT_TRUE(out.write("one").ok());
  ASSERT_TRUE(out.flush().ok());
  EXPECT_EQ(dir.read("OUT.DAT"), "one");  // flushed bytes are the system's
  ASSERT_TRUE(out.rewind().ok());
  ASSERT_TRUE(out.write("tw").ok());
  ASSERT_TRUE(out.close().ok());
  EXPECT_EQ(dir.read("OUT.DAT"), "twe");  // rewinding overwrites, it does not cut

  ASSERT_TRUE(out.open(path, OpenMode::append).ok());
  ASSERT_TRUE(out.write("+").ok());
  ASSERT_TRUE(out.close().ok());
  EXPECT_EQ(dir.read("OUT.DAT"), "twe+");
  ASSERT_TRUE(out.open(dir.file("NEW.LOG"), OpenMode::append).ok());  // a missing file is created
  ASSERT_TRUE(out.close().ok());
  EXPECT_TRUE(dir.exists("NEW.LOG"));
}

TEST(OutputFile, CreatingFreshNeverWritesThroughALink) {
  TempDir dir;
  dir.write("VICTIM", "keep");
  // The link stands where the work file goes; opening it with plain truncation would follow it and
  // empty VICTIM.
  std::filesystem::create_symlink(dir.file("VICTIM"), dir.file("WORK.TMP"));
  OutputFile out;
  ASSERT_TRUE(out.open(dir.file("WORK.TMP"), OpenMode::createFresh).ok());
  ASSERT_TRUE(out.write("new").ok());
  ASSERT_TRUE(out.close().ok());
  EXPECT_EQ(dir.read("VICTIM"), "keep");
  EXPECT_EQ(dir.read("WORK.TMP"), "new");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.file("WORK.TMP")));
}

// Every failure comes back as the system's error and a message, for the caller's report.
TEST(OutputFile, FailuresAreReported) {
  TempDir dir;
  OutputFile out;
  FileResult r = out.open(dir.file("missing/OUT.DAT"), OpenMode::create);
  // The directory is what is missing: create mode would have made the file itself.
  EXPECT_EQ(r.error, ENOENT);
  EXPECT_NE(r.message.find("OUT.DAT"), std::string::npos);
  EXPECT_FALSE(out.isOpen());
  EXPECT_FALSE(out.write("x").ok());  // nothing is open

  if (std::filesystem::exists("/dev/full")) {
    ASSERT_TRUE(out.open("/dev/full", OpenMode::append).ok());
    EXPECT_TRUE(out.write("buffered").ok());
    r = out.close();  // the full disk shows when the bytes reach it
    EXPECT_EQ(r.error, ENOSPC);
  }
}

TEST(OutputFile, DosErrorNumbers) {
  struct Case { int error; int dos; } cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5},
      {EPERM, 5},  {EISDIR, 5},  {EROFS, 5},  {ENOSPC, 101}, {EIO, 101},
  };
  // The second argument is the fallback for an error without a DOS number of its own: EIO gives
  // 101 here and 100 below.
  for (const Case& c : cases) EXPECT_EQ(dosErrorOf(c.error, 101), c.dos) << c.error;
  EXPECT_EQ(dosErrorOf(EIO, 100), 100);
}

TEST(ReplaceFile, ReplacesWholeOrNotAtAll) {
  TempDir dir;
  dir.write("SCRIPTS.CFG", "old");
  ::chmod(dir.file("SCRIPTS.CFG").c_str(), 0600);
  EXPECT_TRUE(replaceFile(dir.file("SCRIPTS.CFG"), "new contents").ok());
  EXPECT_EQ(dir.read("SCRIPTS.CFG"), "new contents");
  struct stat info {};
  ASSERT_EQ(::stat(dir.file("SCRIPTS.CFG").c_str(), &info), 0);
  // Mode 0600 tells a kept mode from a default one, which under the common umask 022 would be
  // 0644.
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // the old file's permissions are kept
  FileResult r = replaceFile(dir.file("missing/SCRIPTS.CFG"), "x");
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message.find("cannot create a new file"), std::string::npos);
  // Counts directory entries up to the empty end iterator; a temporary file left by either call
  // would make it 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no leftovers
}

}  // namespace
}  // namespace korv
