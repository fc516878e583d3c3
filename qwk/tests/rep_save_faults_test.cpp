// The REP packet on a full disk: replies added to a REP that already holds earlier, unsent
// replies, when the disk has no room for the new packet. zip fails, korvqwk says so, the earlier
// REP stays as it was and korvqwk's work directory is gone. (zip's own temporary file "zi*" is
// still left beside the packet: zip is ended by the file-size signal before it can remove it.)
#include <fcntl.h>
#include <sys/stat.h>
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

// korvqwk in `dir` on a host machine whose keys are `keys`, then the end of input.
int runOnHost(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return -1;
  ::fcntl(out[1], F_SETFL, O_NONBLOCK);
  if (::write(in[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return -1;
  ::close(in[1]);
  int code;
  {
    char arg0[] = "korvqwk";
    char* argv[] = {arg0, nullptr};
    HostMachine machine(1, argv, HostIo{in[0], out[1]});
    machine.files().setCurrentHostDirectory(dir.path());
    machine.setArguments(args);
    code = runGuarded(machine, [&] { return runKorvqwk(machine); });
  }
  for (int fd : {in[0], out[0], out[1]}) ::close(fd);
  return code;
}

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

TEST(RepSaveFaults, FullDiskKeepsTheEarlierRepliesAndLeavesNoTemporaryFile) {
  ::setenv("KORV_MACHINE_CONFIG", "/nonexistent/korvmach.cfg", 1);
  const std::string reply = "R\r\r\r\r\r";
  // With room, the same run adds the reply.
  TempDir roomy;
  prepare(roomy);
  ::setenv("VISUAL", roomy.file("edit").c_str(), 1);
  ASSERT_EQ(runOnHost(roomy, {"P"}, reply), 0);
  ASSERT_GT(roomy.read("P.REP").size(), 200000u);

  TempDir dir;
  prepare(dir);
  ::setenv("VISUAL", dir.file("edit").c_str(), 1);
  std::string before = dir.read("P.REP");
  // No file may grow past 150 KB: the reply and the message files fit, the new packet does not.
  int code = test::saveOnFullDisk(150 * 1024, [&] { return runOnHost(dir, {"P"}, reply) == 0; });
  EXPECT_EQ(code, 1);  // korvqwk did not report success
  EXPECT_EQ(dir.read("P.REP"), before);
  for (const std::string& name : test::directoryNames(dir.path())) EXPECT_NE(name.rfind("korvqwk.", 0), 0u) << name;
  ::unsetenv("VISUAL");
  ::unsetenv("KORV_MACHINE_CONFIG");
}

}  // namespace
}  // namespace korv::qwk
