// korvqwk on the real machine (pipeline mode: keys from a pipe), with the real unzip, zip and an
// editor script: the three ways an editor is found, and a signal while unzip runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "platform/host/host_machine.h"
#include "qwk/tests/qwk_test_support.h"
#include "qwk/work_directory.h"

namespace korv::qwk {
namespace {

using testing::Msg;
using testing::runOnHost;

void script(const TempDir& dir, const std::string& name, const std::string& body) {
  dir.write(name, "#!/bin/sh\n" + body + "\n");
  ::chmod(dir.file(name).c_str(), 0755);
}

// The machine configuration and editor variables of whoever runs the tests stay out.
struct CleanEnvironment {
  CleanEnvironment() {
    ::setenv("KORV_MACHINE_CONFIG", "/nonexistent/korvmach.cfg", 1);
    for (const char* name : {"VISUAL", "EDITOR", "KORV_PROGRAM_SCRIBER_EXE"}) ::unsetenv(name);
  }
  ~CleanEnvironment() {
    for (const char* name : {"KORV_MACHINE_CONFIG", "VISUAL", "EDITOR", "KORV_PROGRAM_SCRIBER_EXE"}) ::unsetenv(name);
  }
};

// Whichever way the editor is found, it gets the very file the quote was written to (here a
// leftover "message" stands where the DOS name MESSAGE resolves), and no DOS switch.
TEST(HostEditor, GetsTheQuoteFileByItsHostName) {
  enum class Way { visual, configured, programFile };
  for (Way way : {Way::visual, Way::configured, Way::programFile}) {
    CleanEnvironment clean;
    TempDir dir, tools;
    std::string editor = "printf '%s\\n' \"$@\" > '" + tools.file("args") + "'; printf 'Edited here.\\r\\n' >> \"$1\"";
    script(tools, "edit", editor);
    if (way == Way::visual) ::setenv("VISUAL", tools.file("edit").c_str(), 1);
    if (way == Way::configured) ::setenv("KORV_PROGRAM_SCRIBER_EXE", tools.file("edit").c_str(), 1);
    if (way == Way::programFile) script(dir, "SCRIBER.EXE", editor);
    dir.write("message", "left from an earlier run");
    testing::makePacket(dir, "P.QWK", testing::standardFiles({Msg{"5", "ALL", "ANN SMITH", "Hi", "Quoted line\xE3"}}));

    int w = static_cast<int>(way);
    ASSERT_EQ(runOnHost(dir, {"P"}, "R\r\r\r\r\r"), 0) << w;
    EXPECT_EQ(tools.read("args"), dir.file("message") + "\n") << w;
    ASSERT_EQ(testing::shell("cd '" + dir.path() + "' && unzip -p P.REP P.MSG > rep.msg"), 0) << w;
    std::string rep = dir.read("rep.msg");
    EXPECT_NE(rep.find("AS> Quoted line"), std::string::npos) << w;
    EXPECT_NE(rep.find("Edited here."), std::string::npos) << w;
    EXPECT_FALSE(dir.exists("MESSAGE")) << w;
  }
}

// SIGTERM while unzip runs: unzip is stopped, and the run ends through the shutdown handler,
// which removes the work directory.
TEST(QwkSignals, TerminationWhileUnpackingLeavesNoWorkDirectory) {
  CleanEnvironment clean;
  TempDir dir;
  testing::makePacket(dir, "P.QWK", testing::standardFiles({Msg{}}));
  // A stand-in unzip that notes where it was asked to unpack, then has us signalled.
  script(dir, "PKUNZIP.EXE", "ls -d korvqwk.* > seen.txt; kill -TERM $PPID; sleep 10");
  EXPECT_EQ(runOnHost(dir, {"P"}, ""), 128 + SIGTERM);
  EXPECT_EQ(dir.read("seen.txt").rfind(WorkDirectory::kPrefix, 0), 0u);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().filename().string().rfind(WorkDirectory::kPrefix, 0), 0u) << entry.path();
  }
}

// SIGKILL while unzip runs leaves the work directory (no handler runs); the next run in the same
// place removes it, and leaves alone the work directory of a process still running and a folder
// that only looks like one.
TEST(QwkSignals, AWorkDirectoryLeftByAKilledRunGoesWithTheNextRun) {
  CleanEnvironment clean;
  TempDir dir;
  testing::makePacket(dir, "P.QWK", testing::standardFiles({Msg{}}));
  script(dir, "PKUNZIP.EXE", "kill -KILL $PPID; sleep 10");
  pid_t run = ::fork();
  if (run == 0) ::_exit(runOnHost(dir, {"P"}, ""));  // killed by its unzip before it returns
  int status = 0;
  ASSERT_EQ(::waitpid(run, &status, 0), run);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(WorkDirectory::kPrefix, 0) == 0) left.push_back(name);
  }
  ASSERT_EQ(left.size(), 1u);
  std::filesystem::create_directory(dir.file("korvqwk.LIVE00"));
  dir.write("korvqwk.LIVE00/" + std::string(WorkDirectory::kOwnerFile), std::to_string(::getpid()));
  std::filesystem::create_directory(dir.file("korvqwk.PLAIN0"));

  script(dir, "PKUNZIP.EXE", "ls -d korvqwk.* > seen.txt; exit 1");
  runOnHost(dir, {"P"}, "");
  const std::string seen = dir.read("seen.txt");
  EXPECT_EQ(seen.find(left[0]), std::string::npos) << seen;
  EXPECT_TRUE(dir.exists("korvqwk.LIVE00"));
  EXPECT_TRUE(dir.exists("korvqwk.PLAIN0"));
}

}  // namespace
}  // namespace korv::qwk
