// korvtemp.bat: its five lines, and the file the shell leaves in the current directory.
#include <gtest/gtest.h>

#include "platform/sim/sim_machine.h"
#include "script/korvtemp_batch.h"

namespace korv {
namespace {

TEST(KorvtempBatch, FiveLinesWithAndWithoutPrompt) {
  EXPECT_EQ(korvtempBatch("C:\\COMMAND.COM", "$p$g", "C:\\TERM"),
            "@echo off\r\nprompt Type EXIT to return to Korvalin$_$p$g\r\nC:\\COMMAND.COM\r\nCD C:\\TERM\r\nC:\r\n");
  // Empty shell and prompt still give five lines, the third one blank. A root directory keeps its
  // backslash after CD, while the drive line is just "D:".
  EXPECT_EQ(korvtempBatch("", "", "D:\\"),
            "@echo off\r\nprompt Type EXIT to return to Korvalin$_\r\n\r\nCD D:\\\r\nD:\r\n");
}

TEST(KorvtempBatch, WrittenIntoTheCurrentDirectory) {
  TempDir dir;
  SimMachine machine(dir.path());
  machine.setEnvironment("COMSPEC", "C:\\COMMAND.COM");
  machine.setEnvironment("PROMPT", "$p$g");
  // The file exists beforehand, so the comparison below fails if old text is kept or appended to.
  dir.write("korvtemp.bat", "an older, longer batch file from the last shell\r\n");
  writeKorvtempBatch(machine);
  // The directory is asked of the machine, as the expected text depends on it.
  std::string directory = machine.files().currentDosDirectory();
  EXPECT_EQ(dir.read("korvtemp.bat"), korvtempBatch("C:\\COMMAND.COM", "$p$g", directory));
}

}  // namespace
}  // namespace korv
