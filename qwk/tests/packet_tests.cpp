// The run around the reader: packet names, unpacking, the fatal errors and their exit codes,
// packing and cleaning up, hostile archives, the sample packets.
#include <gtest/gtest.h>

#include "platform/tests/fixtures.h"
#include "qwk/tests/qwk_test_support.h"

namespace korv::qwk {
namespace {

using testing::Msg;
using testing::QwkRig;

const std::string kFatal = "Korvalin Plus QWK Mail Fatal Error:";

TEST(FatalErrors, KindsAndExitCodes) {
  struct Case {
    const char* name;
    bool archivers;
    std::map<std::string, std::string> files;  // packet contents; empty: no packet at all
    int unzipExit;
    int exitCode;
    std::string message;
  } cases[] = {
      {"missing packet", true, {}, 0, 1, "NOPE.QWK - Filename not found."},
      {"missing MESSAGES.DAT", true, {{"CONTROL.DAT", testing::controlDat()}}, 0, 2,
       "MESSAGES.DAT not found, QWK file not valid."},
      {"missing CONTROL.DAT", true, {{"MESSAGES.DAT", testing::messagesDat({Msg{}})}}, 0, 3,
       "CONTROL.DAT not found, QWK file not valid."},
      {"unzip fails", true, testing::standardFiles({Msg{}}), 9, 5, "PKUNZIP Error."},
      {"PKUNZIP.EXE missing", false, testing::standardFiles({Msg{}}), 0, 8,
       " File not found when loading PKUNZIP.EXE"},
      // Nothing can be unpacked, so the packet's contents are not judged first.
      {"PKUNZIP.EXE missing, packet would be refused", false, {{"SCRIBER.EXE", "x"}}, 0, 8,
       " File not found when loading PKUNZIP.EXE"},
  };
  for (const auto& c : cases) {
    QwkRig rig({}, c.archivers);
    if (!c.files.empty()) testing::makePacket(rig.dir, "NOPE.QWK", c.files);
    if (c.unzipExit != 0) rig.m->onProgram("PKUNZIP.EXE", [&](const std::string&, SimMachine&) { return c.unzipExit; });
    EXPECT_EQ(rig.run({"NOPE"}, ""), c.exitCode) << c.name;
    EXPECT_EQ(rig.row(1).substr(0, kFatal.size()), kFatal) << c.name;
    EXPECT_EQ(rig.row(2).substr(0, c.message.size()), c.message) << c.name;
    EXPECT_EQ(rig.m->screen().attrAt(1, 1), 12) << c.name;
    EXPECT_GE(rig.m->nowMicros(), 2'000'000u) << c.name;  // the screen stays two seconds
  }
}

TEST(PacketNames, WithOrWithoutExtension) {
  for (std::string name : {"MYBBS", "MYBBS.QWK", "MYBBS.ZIP", "mybbs.qwk"}) {
    QwkRig rig;
    testing::makePacket(rig.dir, "MYBBS.QWK", testing::standardFiles({Msg{}}));
    EXPECT_EQ(rig.run({name}, " "), 0) << name;
    ASSERT_FALSE(rig.m->programCalls().empty()) << name;
    std::string base = name.substr(0, name.find('.'));
    EXPECT_EQ(rig.m->programCalls()[0].commandLine, "-o " + base + ".QWK") << name;
    EXPECT_EQ(rig.calls("PKZIP.EXE"), 0) << name;  // no replies, no packing
  }
}

TEST(PacketNames, AskedForWhenNotGiven) {
  QwkRig rig;
  EXPECT_EQ(rig.run({}, "\r"), 1);
  EXPECT_EQ(rig.row(1).substr(0, 18), "QWK File to use?: ");
  EXPECT_TRUE(rig.m->programCalls().empty());

  QwkRig typed;
  testing::makePacket(typed.dir, "MYBBS.QWK", testing::standardFiles({Msg{}}));
  EXPECT_EQ(typed.run({}, "MYBBS\r "), 0);
  EXPECT_EQ(typed.calls("PKUNZIP.EXE"), 1);
}

TEST(PacketNames, DirectoryKeepsTheReplyBesideThePacket) {
  QwkRig rig;
  testing::shell("mkdir -p '" + rig.dir.file("MAIL.D") + "'");
  testing::makePacket(rig.dir, "MAIL.D/MYBBS.QWK", testing::standardFiles({Msg{}}));
  EXPECT_EQ(rig.run({"MAIL.D\\MYBBS.QWK"}, "R\r\r\r\r\r"), 0);
  EXPECT_TRUE(rig.dir.exists("MESSAGES.DAT") == false);
  ASSERT_TRUE(rig.dir.exists("MAIL.D/MYBBS.MSG"));
  EXPECT_TRUE(rig.dir.exists("MAIL.D/MYBBS.REP"));
  EXPECT_EQ(rig.m->programCalls().back().commandLine, "MAIL.D\\MYBBS.REP MAIL.D\\MYBBS.MSG");
  // The board's name alone identifies the reply file.
  EXPECT_EQ(rig.dir.read("MAIL.D/MYBBS.MSG").substr(0, 128), testing::pad("MYBBS", 128));
}

TEST(RunEnd, CleansUpThePacketFilesOnly) {
  QwkRig rig;
  auto files = testing::standardFiles({Msg{}});
  files["000.NDX"] = "index";
  testing::makePacket(rig.dir, "P.QWK", files);
  EXPECT_EQ(rig.run({"P"}, " "), 0);
  for (const char* gone : {"CONTROL.DAT", "DOOR.ID", "MESSAGES.DAT"}) EXPECT_FALSE(rig.dir.exists(gone)) << gone;
  EXPECT_TRUE(rig.dir.exists("000.NDX"));
  EXPECT_TRUE(rig.dir.exists("KORVQWK.$$$"));
  EXPECT_TRUE(rig.dir.exists("P.QWK"));
}

TEST(RunEnd, FailingPkzipKeepsTheUnpackedFiles) {
  QwkRig rig;
  testing::makePacket(rig.dir, "P.QWK", testing::standardFiles({Msg{}}));
  rig.m->onProgram("PKZIP.EXE", [](const std::string&, SimMachine&) { return 12; });
  EXPECT_EQ(rig.run({"P"}, "R\r\r\r\r\r"), 5);
  EXPECT_EQ(rig.row(2).substr(0, 14), "PKUNZIP Error.");
  EXPECT_TRUE(rig.dir.exists("MESSAGES.DAT"));
  EXPECT_TRUE(rig.dir.exists("P.MSG"));
}

// Archives from strangers: nothing is written outside the current directory, and a packet that
// would put one of the programs we start, or a link, here is not unpacked at all.
TEST(HostilePackets, StayInsideTheCurrentDirectory) {
  QwkRig rig;
  std::string stage = rig.dir.file("deep/er/stage");
  testing::shell("mkdir -p '" + stage + "' && cd '" + stage + "' && printf x > ../../../escaped.txt && "
                 "printf '%s' '" + testing::controlDat() + "' > CONTROL.DAT && zip -q ../../../EVIL.QWK "
                 "CONTROL.DAT ../../../escaped.txt && rm ../../../escaped.txt");
  EXPECT_EQ(rig.run({"EVIL"}, " "), 5);  // unzip warns about the stripped path and ends with 1
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(rig.dir.path()).parent_path() / "escaped.txt"));
  EXPECT_EQ(rig.row(2).substr(0, 14), "PKUNZIP Error.");

  struct Case {
    const char* name;
    std::string make;  // shell commands in the staging directory
  } cases[] = {
      {"SCRIBER.EXE", "printf x > scriber.exe && zip -q ../PROG.QWK scriber.exe"},
      {"PKZIP.EXE", "mkdir d && printf x > d/PKZIP.EXE && zip -q ../PROG.QWK d/PKZIP.EXE"},
      {"link", "ln -s /etc/hostname KORVQWK.\\$\\$\\$ && zip -q -y ../PROG.QWK 'KORVQWK.$$$'"},
  };
  for (const auto& c : cases) {
    QwkRig r;
    testing::shell("mkdir -p '" + r.dir.file("s") + "' && cd '" + r.dir.file("s") + "' && " + c.make);
    EXPECT_EQ(r.run({"PROG"}, " "), 5) << c.name;
    EXPECT_EQ(r.calls("PKUNZIP.EXE"), 0) << c.name;
    EXPECT_NE(r.row(2).find("not unpacked."), std::string::npos) << c.name << ": " << r.row(2);
  }
}

TEST(SamplePackets, ReadToTheEnd) {
  KORV_SKIP_WITHOUT_FIXTURES();
  struct Case {
    const char* file;
    int messages;
    bool toUser;
  } cases[] = {{"qwknet_DEMO1.QWK", 1, true}, {"qwknet_MULTICNF.QWK", 3, false}, {"qwknet_ANSI_DEMO.QWK", 1, false}};
  for (const auto& c : cases) {
    QwkRig rig;
    testing::shell("cp '" + korv::test::fixturePath(std::string("qwk/") + c.file) + "' '" + rig.dir.file("S.QWK") + "'");
    rig.run({"S"}, std::string(static_cast<size_t>(c.messages - 1), ' '));
    EXPECT_TRUE(rig.dir.exists("MESSAGES.DAT")) << c.file;  // still waiting at the last message
    if (c.toUser) {
      EXPECT_EQ(rig.m->screen().attrAt(7, 1), 139) << c.file;
    }
    QwkRig all;
    testing::shell("cp '" + korv::test::fixturePath(std::string("qwk/") + c.file) + "' '" + all.dir.file("S.QWK") + "'");
    EXPECT_EQ(all.run({"S"}, std::string(static_cast<size_t>(c.messages), ' ')), 0) << c.file;
    EXPECT_FALSE(all.dir.exists("MESSAGES.DAT")) << c.file;
  }
}

}  // namespace
}  // namespace korv::qwk
