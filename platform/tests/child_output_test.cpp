// What a child program says, collected instead of reaching the screen, and the bound on the size
// of the files it writes.
#include <gtest/gtest.h>

#include "platform/host/host_process.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

TEST(ChildOutput, CollectedWithTheStandardInputEmpty) {
  TempDir dir;
  std::string said;
  RunOptions options;
  options.output = &said;
  HostCommand talk{{"/bin/sh", "-c", "echo out; echo err >&2; cat; exit 4"}, {}};
  ProgramResult got = runHostCommand(talk, dir.path(), {}, options);
  EXPECT_EQ(got.exitCode, 4);
  EXPECT_EQ(said, "out\nerr\n");
  // Only the end of a long story is kept.
  HostCommand chatty{{"/bin/sh", "-c", "i=0; while [ $i -lt 2000 ]; do echo line$i; i=$((i+1)); done"}, {}};
  EXPECT_EQ(runHostCommand(chatty, dir.path(), {}, options).exitCode, 0);
  EXPECT_EQ(said.size(), RunOptions::kOutputKept);
  EXPECT_EQ(said.substr(said.size() - 9), "line1999\n");
}

TEST(ChildOutput, FileSizeBoundStopsTheChild) {
  TempDir dir;
  RunOptions options;
  options.fileSizeLimit = 1000;
  HostCommand big{{"/bin/sh", "-c", "head -c 5000 /dev/zero > big; echo done > after"}, {}};
  ProgramResult got = runHostCommand(big, dir.path(), {}, options);
  EXPECT_EQ(got.dosError, 0);
  EXPECT_EQ(dir.read("big").size(), 1000u);
  HostCommand small{{"/bin/sh", "-c", "head -c 1000 /dev/zero > fits"}, {}};
  EXPECT_EQ(runHostCommand(small, dir.path(), {}, options).exitCode, 0);
  EXPECT_EQ(dir.read("fits").size(), 1000u);
}

}  // namespace
}  // namespace korv
