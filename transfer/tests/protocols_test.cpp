// The protocol table: names, programs, every argument text, the user protocols and their loading,
// and the texts and names of the automatic Zmodem paths.
#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "platform/machine_config.h"
#include "platform/sim/sim_machine.h"
#include "transfer/dsz_upload.h"
#include "transfer/protocols.h"
#include "transfer/user_protocols.h"

namespace korv {
namespace {

using Dir = TransferDirection;

// One row of the table below. Where `arguments` is null the `program` is not compared, so those
// rows leave it empty.
struct TextCase {
  int protocol;
  Dir direction;
  int port;
  const char* program;
  const char* arguments;  // nullptr: nothing is started
};

TEST(Protocols, ArgumentTextsOfEveryProtocol) {
  TransferValues v;
  // The two directories differ so that a mix-up shows. In the table the upload directory appears
  // only in the user protocol's upload row, while BiModem's upload row names the download
  // directory.
  v.downloadDir = "C:\\DL\\";
  v.uploadDir = "C:\\UP\\";
  const std::string comspec = "C:\\COMMAND.COM";
  // Details that are easy to break: Hyper writes ports 3 and 4 as 2E8(3) and 3E8(4), Super8K's
  // upload repeats the file text, and a user protocol has no space after R but one after S. The
  // numbers 20 and 40 lie just outside the user range, whose last number 39 gives 'A' + 39 - 21 =
  // 'S'.
  const TextCase cases[] = {
      {1, Dir::Download, 2, "DSZ.COM", "port 2 rz C:\\DL\\"},
      {1, Dir::Upload, 1, "DSZ.COM", "port 1 sz F"},
      {2, Dir::Download, 1, "", nullptr},
      {2, Dir::Upload, 1, "", nullptr},
      {3, Dir::Download, 3, "MPT.EXE", "P3 R C:\\DL\\"},
      {3, Dir::Upload, 3, "MPT.EXE", "P3 S F"},
      {4, Dir::Download, 4, "WXMODEM.EXE", "R4 C:\\DL\\"},
      {4, Dir::Upload, 4, "WXMODEM.EXE", "S4 F"},
      {5, Dir::Download, 1, "JMODEM.EXE", "R1 C:\\DL\\"},
      {5, Dir::Upload, 1, "JMODEM.EXE", "S1 F"},
      {6, Dir::Download, 2, "NMODEMTP.EXE", "R2 C:\\DL\\ /L"},
      {6, Dir::Upload, 2, "NMODEMTP.EXE", "S2 F /L"},
      {7, Dir::Download, 1, "PCKERMIT.EXE", "-l COM1 -r C:\\DL\\"},
      {7, Dir::Upload, 1, "PCKERMIT.EXE", "-l COM1 -s F"},
      {8, Dir::Download, 3, "SZMODEM.EXE", "port 3 rz C:\\DL\\"},
      {8, Dir::Upload, 3, "SZMODEM.EXE", "port 3 sz F"},
      {9, Dir::Download, 4, "HSLINK.EXE", "-p4 -uC:\\DL\\"},
      {9, Dir::Upload, 4, "HSLINK.EXE", "-p4 F"},
      {10, Dir::Download, 1, "RCMODEM.EXE", "/p=1/rx C:\\DL\\"},
      {10, Dir::Upload, 1, "RCMODEM.EXE", "/p=1/tx F"},
      {11, Dir::Download, 2, "DSZ.COM", "port 2 rb C:\\DL\\"},
      {11, Dir::Upload, 2, "DSZ.COM", "port 2 sb F"},
      {12, Dir::Download, 1, "DSZ.COM", "port 1 rx C:\\DL\\F"},
      {12, Dir::Upload, 1, "DSZ.COM", "port 1 sx F"},
      {13, Dir::Download, 1, "HYPERP.EXE", "PORT:1 RECEIVE"},
      {13, Dir::Download, 2, "HYPERP.EXE", "PORT:2 RECEIVE"},
      {13, Dir::Download, 3, "HYPERP.EXE", "PORT:2E8(3) RECEIVE"},
      {13, Dir::Download, 4, "HYPERP.EXE", "PORT:3E8(4) RECEIVE"},
      {13, Dir::Upload, 1, "HYPERP.EXE", "PORT:1 SEND F"},
      {13, Dir::Upload, 2, "HYPERP.EXE", "PORT:2 SEND F"},
      {13, Dir::Upload, 3, "HYPERP.EXE", "PORT:2E8(3) SEND F"},
      {13, Dir::Upload, 4, "HYPERP.EXE", "PORT:3E8(4) SEND F"},
      {14, Dir::Download, 2, "BIMODEM.COM", "/L2 /RC:\\DL\\"},
      {14, Dir::Upload, 2, "BIMODEM.COM", "/L2 /RC:\\DL\\ /SF"},
      {15, Dir::Download, 3, "TMODEM.EXE", "/P3 /B0 /R /U C:\\DL\\"},
      {15, Dir::Upload, 3, "TMODEM.EXE", "/P3 /B0 /S F"},
      {16, Dir::Download, 4, "PUNTER.EXE", "P4 R F"},
      {16, Dir::Upload, 4, "PUNTER.EXE", "P4 S F"},
      {17, Dir::Download, 1, "TASY.EXE", "1 R C:\\DL\\"},
      {17, Dir::Upload, 1, "TASY.EXE", "1 S F"},
      {18, Dir::Download, 2, "SKHST.COM", "P2 RS F C:\\DL\\"},
      {18, Dir::Upload, 2, "SKHST.COM", "P2 SS F F"},
      {19, Dir::Download, 1, "", nullptr},
      {21, Dir::Download, 2, "C:\\COMMAND.COM", "/C APROTO.BAT 2 RC:\\DL\\ F"},
      {21, Dir::Upload, 2, "C:\\COMMAND.COM", "/C APROTO.BAT 2 S C:\\UP\\ F"},
      {39, Dir::Download, 4, "C:\\COMMAND.COM", "/C SPROTO.BAT 4 RC:\\DL\\ F"},
      {0, Dir::Download, 1, "", nullptr},
      {20, Dir::Upload, 1, "", nullptr},
      {40, Dir::Upload, 1, "", nullptr},
  };
  for (const TextCase& c : cases) {
    v.port = c.port;
    // A single letter marks the place of the typed text, so a row shows exactly where it lands and
    // what stands around it.
    v.text = "F";
    std::optional<ProtocolStart> start = protocolStart(c.protocol, c.direction, v, comspec);
    std::string what = std::to_string(c.protocol) + (c.direction == Dir::Download ? " down" : " up");
    if (!c.arguments) {
      // Nothing to start must come back as no value at all, not as a start with an empty program.
      EXPECT_FALSE(start.has_value()) << what;
      continue;
    }
    // An assertion rather than an expectation, because the next lines dereference the result.
    ASSERT_TRUE(start.has_value()) << what;
    EXPECT_EQ(start->program, c.program) << what;
    EXPECT_EQ(start->arguments, c.arguments) << what;
  }
}

TEST(Protocols, TheEdgeCasesAsTheyAreTyped) {
  TransferValues v;
  v.port = 2;
  v.downloadDir = "C:\\DL\\";
  // The typed text is still empty here, and the COMSPEC is empty in all these calls: the built-in
  // protocols start their own program and do not need it.
  EXPECT_EQ(protocolStart(1, Dir::Download, v, "")->arguments, "port 2 rz C:\\DL\\");
  v.port = 1;
  v.text = "FILE.ZIP";
  EXPECT_EQ(protocolStart(7, Dir::Upload, v, "")->arguments, "-l COM1 -s FILE.ZIP");
  v.downloadDir = "D:\\FILES";  // no trailing backslash: as stored
  // Directory and typed text are joined with nothing in between, so "D:\FILES" and "FILE.ZIP" give
  // D:\FILESFILE.ZIP. The separator has to be part of the stored directory.
  EXPECT_EQ(protocolStart(12, Dir::Download, v, "")->arguments, "port 1 rx D:\\FILESFILE.ZIP");
}

TEST(Protocols, NamesProgramsAndWhatTheMenuAsks) {
  UserProtocols users;
  // Only A gets a name, so 21 shows a loaded name while 22 and 39 show the default.
  users.setName('A', "Fast batch");
  const char* names[] = {"Zmodem", "ASCII",   "MPT/Puma", "WXModem", "Jmodem", "Nmodem", "Kermit",
                         "SZmodem", "HS/Link", "Cmodem",  "Ymodem",  "Xmodem", "Hyper",  "BiModem",
                         "Tmodem", "Punter",  "tAsy",    "Super8K", "User-Defined Protocols"};
  for (int n = 1; n <= 19; ++n) EXPECT_EQ(protocolName(n, users), names[n - 1]) << n;
  EXPECT_EQ(protocolName(21, users), "Fast batch");
  EXPECT_EQ(protocolName(22, users), "Undefined");
  EXPECT_EQ(protocolName(39, users), "Undefined");
  for (int n : {0, 20, 40, -1}) EXPECT_EQ(protocolName(n, users), "") << n;

  EXPECT_EQ(protocolProgram(1), "DSZ.COM");
  EXPECT_EQ(protocolProgram(18), "SKHST.COM");
  // This is the name for messages, the batch file itself; what protocolStart gives as the program
  // for the same number is the COMSPEC.
  EXPECT_EQ(protocolProgram(21), "APROTO.BAT (see docs)");
  EXPECT_EQ(protocolProgram(39), "SPROTO.BAT (see docs)");
  EXPECT_EQ(protocolProgram(19), "");

  for (int n = 1; n <= 18; ++n) {
    EXPECT_TRUE(protocolAsksFileSpec(n, Dir::Upload)) << n;
    // Xmodem (12) is in both groups: its download asks for a file name and also names the
    // directory. Punter (16) asks but names no directory.
    EXPECT_EQ(protocolAsksFileSpec(n, Dir::Download), n == 12 || n == 16) << n;
  }
  EXPECT_FALSE(protocolAsksFileSpec(21, Dir::Upload));  // a user protocol asks for its data instead
  for (int n : {1, 3, 7, 11, 12, 14, 18, 21}) EXPECT_TRUE(protocolNamesDownloadDir(n)) << n;
  for (int n : {2, 13, 16, 19}) EXPECT_FALSE(protocolNamesDownloadDir(n)) << n;
}

TEST(UserProtocolsLoading, NamesFromTheFirstLinesUpToTheFirstMissingLetter) {
  // Each row gives the files present and the names expected for A to D. The names fit a first line
  // read from its fifth character, ten characters at most: "REM Fast batch one" gives "Fast batch"
  // and "::  Bee line" gives "Bee line". A file that is empty or holds just "REM" still counts as
  // present: its name is empty and loading goes on to the next letter.
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> want;  // A, B, C, D
  } cases[] = {
      {{}, {"Undefined", "Undefined", "Undefined", "Undefined"}},
      {{{"APROTO.BAT", "REM Fast batch one\r\nrz\r\n"}}, {"Fast batch", "Undefined", "Undefined", "Undefined"}},
      // B is missing: C keeps "Undefined" although its file exists.
      {{{"aproto.bat", "REM Alpha\n"}, {"CPROTO.BAT", "REM Gamma\n"}}, {"Alpha", "Undefined", "Undefined", "Undefined"}},
      {{{"APROTO.BAT", "REM A\n"}, {"BPROTO.BAT", "::  Bee line"}, {"CPROTO.BAT", "REM"}},
       {"A", "Bee line", "", "Undefined"}},
      {{{"APROTO.BAT", ""}}, {"", "Undefined", "Undefined", "Undefined"}},
  };
  for (const Case& c : cases) {
    // A new directory for each row, so that a batch file from one row cannot fill a gap in the
    // next. The row with aproto.bat also checks that the file is found in lower case.
    TempDir dir;
    for (const auto& [name, text] : c.files) dir.write(name, text);
    MachineConfig config;
    DosFiles files(config, dir.path());
    UserProtocols got = loadUserProtocols(files);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got.name(static_cast<char>('A' + i)), c.want[static_cast<size_t>(i)]) << i;
    // No row has a file for the last letter, so it keeps its default; the letter is asked for in
    // lower case here.
    EXPECT_EQ(got.name('s'), "Undefined");
  }
}

TEST(DszTexts, AutomaticDownloadAndUploadTexts) {
  // The automatic texts begin with a space, unlike the text protocolStart gives for the same
  // Zmodem download.
  EXPECT_EQ(autoDownloadArguments(1, "C:\\DL\\"), " port 1 rz C:\\DL\\");
  EXPECT_EQ(dszUploadArguments(4, "C:\\UP\\FILE.ZIP"), " port 4 sz C:\\UP\\FILE.ZIP");
  EXPECT_EQ(dszUploadSendingText("FILE.ZIP"), "Sending FILE.ZIP!");

  // Accepts one full path only, so a name is found only if the two words were joined with a dot
  // and put behind the upload directory. The name returned is without the directory.
  auto exists = [](std::string_view path) { return path == "C:\\UP\\FILE.ZIP"; };
  EXPECT_EQ(dszUploadNameFromWords(true, "FILE", "ZIP", "C:\\UP\\", exists), "FILE.ZIP");
  // The file exists here, so the false flag alone must be enough to give no name.
  EXPECT_EQ(dszUploadNameFromWords(false, "FILE", "ZIP", "C:\\UP\\", exists), std::nullopt);
  EXPECT_EQ(dszUploadNameFromWords(true, "OTHER", "ZIP", "C:\\UP\\", exists), std::nullopt);
  EXPECT_EQ(dszUploadNameFromWords(true, "", "", "C:\\UP\\", exists), std::nullopt);

  // The upload directory is put in front only of a bare name: NEW.TXT becomes C:\UP\NEW.TXT. A
  // text with a drive or a backslash stays as typed, even the relative SUB\X.TXT, and an empty
  // text stays empty instead of turning into the directory.
  struct {
    const char* typed;
    const char* want;
  } paths[] = {{"C:\\UP\\*.ZIP", "C:\\UP\\*.ZIP"}, {"NEW.TXT", "C:\\UP\\NEW.TXT"}, {"A:X", "A:X"},
               {"SUB\\X.TXT", "SUB\\X.TXT"}, {"", ""}};
  for (const auto& p : paths) EXPECT_EQ(dszUploadPath(p.typed, "C:\\UP\\"), p.want) << p.typed;
}

}  // namespace
}  // namespace korv
