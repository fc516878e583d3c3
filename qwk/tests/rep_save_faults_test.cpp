// The REP packet on a full disk and under kill -9: replies added to a REP that already holds
// earlier, unsent replies. Whatever fails, the earlier REP stays as it was, korvqwk says so, and
// nothing is left beside the packet: zip works on a copy in korvqwk's work directory, which takes
// zip's own temporary file ("zi" and six characters) too.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host_machine.h"
#include "platform/tests/save_faults.h"
#include "qwk/tests/qwk_test_support.h"

namespace korv::qwk {
namespace {

using testing::Msg;
using testing::runOnHost;
using Names = std::vector<std::string>;

// A packet P.QWK with one message, an editor that adds a line, and a REP of earlier replies that
// do not compress (200 KB), so that the new packet needs as much room again.
void prepare(const TempDir& dir) {
  dir.write("edit", "#!/bin/sh\nprintf 'A new reply.\\r\\n' >> \"$1\"\n");
  ::chmod(dir.file("edit").c_str(), 0755);
  testing::makePacket(dir, "P.QWK", testing::standardFiles({Msg{"5", "ALL", "ANN SMITH", "Hi", "Quoted line"}}));
  ASSERT_EQ(testing::shell("cd '" + dir.path() +
                           "' && head -c 200000 /dev/urandom > OLD.MSG && zip -q -0 P.REP OLD.MSG && rm OLD.MSG"),
            0);
}

const std::string kReply = "R\r\r\r\r\r";

class RepSaveFaults : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("KORV_MACHINE_CONFIG", "/nonexistent/korvmach.cfg", 1); }
  void TearDown() override {
    ::unsetenv("VISUAL");
    ::unsetenv("KORV_MACHINE_CONFIG");
  }
  void prepareWithEditor(const TempDir& dir) {
    prepare(dir);
    ::setenv("VISUAL", dir.file("edit").c_str(), 1);
  }
};

TEST_F(RepSaveFaults, WithRoomTheReplyIsAddedAndOnlyThePacketFilesStay) {
  TempDir dir;
  prepareWithEditor(dir);
  ASSERT_EQ(runOnHost(dir, {"P"}, kReply), 0);
  EXPECT_EQ(test::directoryNames(dir.path()), (Names{"KORVQWK.$$$", "P.MSG", "P.QWK", "P.REP", "edit"}));
  EXPECT_EQ(testing::shell("cd '" + dir.path() + "' && unzip -p P.REP P.MSG | cmp -s - P.MSG && unzip -tq P.REP"), 0);
  EXPECT_GT(dir.read("P.REP").size(), 200000u);
}

TEST_F(RepSaveFaults, FullDiskKeepsTheEarlierRepliesAndLeavesNoTemporaryFile) {
  struct Case {
    const char* name;
    int64_t roomBeyondPacket;  // how far past the old packet's size a file may grow
    int exitCode;
  } cases[] = {
      // 50 KB short of the packet: the reply and the message files fit, the copy of the packet
      // does not, and korvqwk's own write fails (run-time error 101).
      {"no room for the copy", -50000, 101},
      // The copy fits exactly; zip's new packet, one member longer, does not: zip is ended by
      // the file-size signal in the middle of its temporary file.
      {"no room for zip's new packet", 16, 5},
  };
  for (const Case& c : cases) {
    TempDir dir;
    prepareWithEditor(dir);
    std::string before = dir.read("P.REP");
    rlim_t limit = static_cast<rlim_t>(static_cast<int64_t>(before.size()) + c.roomBeyondPacket);
    int code = test::saveOnFullDisk(limit, [&] { return runOnHost(dir, {"P"}, kReply) == c.exitCode; });
    EXPECT_EQ(code, 0) << c.name << ": not ended with " << c.exitCode;
    EXPECT_TRUE(dir.read("P.REP") == before) << c.name << ": the earlier REP changed";
    // The packet's members stay for another try, as after every failure of the archiver.
    EXPECT_EQ(test::directoryNames(dir.path()), (Names{"CONTROL.DAT", "DOOR.ID", "KORVQWK.$$$", "MESSAGES.DAT",
                                                       "P.MSG", "P.QWK", "P.REP", "edit"}))
        << c.name;
  }
}

// kill -9 of korvqwk while zip runs: no shutdown handler runs, so the work directory stays, but
// the REP beside the packet is still the old one, whole, while zip finishes on the copy.
TEST_F(RepSaveFaults, KilledWhileZipRunsKeepsTheEarlierRepliesWhole) {
  TempDir dir;
  prepareWithEditor(dir);
  std::string before = dir.read("P.REP");
  // A stand-in zip that has korvqwk killed, then does the real work on the DOS names it was given.
  dir.write("PKZIP.EXE",
            "#!/bin/sh\nkill -KILL $PPID\n"
            "zip -q -j \"$(printf %s \"$1\" | tr '\\\\' /)\" \"$2\"; touch zipped\n");
  ::chmod(dir.file("PKZIP.EXE").c_str(), 0755);
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(runOnHost(dir, {"P"}, kReply));
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  for (int i = 0; i < 500 && !dir.exists("zipped"); ++i) ::usleep(10000);
  ASSERT_TRUE(dir.exists("zipped"));
  EXPECT_TRUE(dir.read("P.REP") == before) << "the earlier REP changed";
  // What is left: the work directory with zip's finished packet, the file that names its owner
  // (for the next run to remove it) and no temporary file.
  Names left;
  for (const std::string& name : test::directoryNames(dir.path())) {
    if (name.rfind(WorkDirectory::kPrefix, 0) == 0) left = test::directoryNames(dir.file(name));
  }
  EXPECT_EQ(left, (Names{"P.REP", WorkDirectory::kOwnerFile}));
}

}  // namespace
}  // namespace korv::qwk
