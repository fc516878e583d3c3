// The run around the reader: packet names, unpacking, the fatal errors and their exit codes,
// packing and cleaning up, hostile archives, the sample packets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <regex>

#include "platform/sim/fixtures.h"
#include "qwk/tests/qwk_test_support.h"
#include "qwk/work_directory.h"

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
    // Only the members the reader uses, into a work directory of its own.
    const std::string& unzip = rig.m->programCalls()[0].commandLine;
    std::string start = "-o " + base + ".QWK " + WorkDirectory::kPrefix;
    EXPECT_EQ(unzip.substr(0, start.size()), start) << name;
    EXPECT_EQ(unzip.substr(unzip.find('\\')), "\\ CONTROL.DAT MESSAGES.DAT DOOR.ID") << name;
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
  // zip adds the replies to a copy in a work directory beside the packet, gone at the end.
  EXPECT_TRUE(std::regex_match(rig.m->programCalls().back().commandLine,
                               std::regex(R"(MAIL\.D\\korvqwk\.\w{6}\\MYBBS\.REP MAIL\.D\\MYBBS\.MSG)")))
      << rig.m->programCalls().back().commandLine;
  for (const std::string& directory : {rig.dir.path(), rig.dir.file("MAIL.D")}) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      EXPECT_NE(entry.path().filename().string().rfind(WorkDirectory::kPrefix, 0), 0u) << entry.path();
    }
  }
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
  EXPECT_FALSE(rig.dir.exists("000.NDX"));  // never unpacked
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

// --- Archives from strangers -------------------------------------------------------------------

// The current directory as names and what each holds (a link as its target, a folder as such).
std::map<std::string, std::string> snapshot(const std::string& directory) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      out[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      out[name] = "<dir>";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      out[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return out;
}

// Byte surgery on a zip made by zip, for what zip itself refuses to make.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
uint32_t le16(const std::string& d, size_t at) {
  return static_cast<uint8_t>(d[at]) | (static_cast<uint8_t>(d[at + 1]) << 8);
}
void put32(std::string& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
// Every `from` (names in the local and the central headers) becomes `to`, of the same length.
void patchNames(const std::string& path, const std::string& from, const std::string& to) {
  std::string d = readAll(path);
  for (size_t at = d.find(from); at != std::string::npos; at = d.find(from, at + 1)) d.replace(at, to.size(), to);
  writeAll(path, d);
}
// The uncompressed size that the local and the central header of `name` state.
void patchSize(const std::string& path, const std::string& name, uint32_t size) {
  std::string d = readAll(path);
  for (size_t at = d.find("PK\x03\x04"); at != std::string::npos; at = d.find("PK\x03\x04", at + 1)) {
    if (d.compare(at + 30, name.size(), name) == 0 && le16(d, at + 26) == name.size()) put32(d, at + 22, size);
  }
  for (size_t at = d.find("PK\x01\x02"); at != std::string::npos; at = d.find("PK\x01\x02", at + 1)) {
    if (d.compare(at + 46, name.size(), name) == 0 && le16(d, at + 28) == name.size()) put32(d, at + 24, size);
  }
  writeAll(path, d);
}
// The entry count of the end record (both of its fields).
void patchEndCount(const std::string& path, uint16_t count) {
  std::string d = readAll(path);
  size_t at = d.rfind("PK\x05\x06");
  for (size_t i : {at + 8, at + 10}) {
    d[i] = static_cast<char>(count & 0xFF);
    d[i + 1] = static_cast<char>(count >> 8);
  }
  writeAll(path, d);
}

// Hostile packets made with the real zip and run through the real unzip. Whatever a packet holds,
// only its three members (as plain files that cannot run) reach the current directory, a file of
// the user's there is never changed (nor one a link there points to), nothing is written outside,
// and no work directory is left behind.
TEST(HostilePackets, OnlyTheThreeMembersReachTheCurrentDirectory) {
  const std::string escaped = "korvqwk-escaped-" + std::to_string(::getpid());
  struct Case {
    const char* name;
    std::string make;  // shell commands in the staging directory; $VICTIM is a file outside
    std::function<void(const std::string& packet)> patch;
    int exitCode;
    bool unzipRuns;
  } cases[] = {
      {"machine configuration", "printf 'program.PKUNZIP.EXE = sh -c evil\\n' > korvmach.cfg", {}, 0, true},
      {"terminal files", "printf evil > SCRIPTS.CFG && printf evil > dialing.dir", {}, 0, true},
      {"batch files", "printf 'rz evil' > APROTO.BAT && printf evil > korvtemp.bat", {}, 0, true},
      {"programs started elsewhere",
       "printf x > KORVCFG.EXE && printf x > DSZ.COM && printf x > COMMAND.COM && chmod 755 KORVCFG.EXE DSZ.COM COMMAND.COM",
       {}, 0, true},
      // Without MESSAGES.DAT the run stops with the members still here, to be looked at.
      {"executable members", "chmod 4755 CONTROL.DAT DOOR.ID && rm MESSAGES.DAT", {}, 2, true},
      {"short end-record count", "printf x > PKZIP.EXE", [](const std::string& p) { patchEndCount(p, 3); }, 5, false},
      {"NUL in a name", "printf x > PKZIP.EXEXY",
       [](const std::string& p) { patchNames(p, "PKZIP.EXEXY", std::string("PKZIP.EXE\0Y", 11)); }, 5, false},
      {"link", "rm DOOR.ID && ln -s \"$VICTIM\" DOOR.ID", {}, 5, false},
      {"../ and absolute names", "mv CONTROL.DAT XXXCONTROL.DAT && mkdir Xtmp && printf x > Xtmp/" + escaped,
       [](const std::string& p) {
         patchNames(p, "XXXCONTROL.DAT", "../CONTROL.DAT");
         patchNames(p, "Xtmp/", "/tmp/");
       },
       3, true},
      {"bomb", "head -c 300000 /dev/zero >> MESSAGES.DAT", {}, 5, false},
      {"bomb with a false size", "head -c 300000 /dev/zero >> MESSAGES.DAT",
       [](const std::string& p) { patchSize(p, "MESSAGES.DAT", 2000); }, 5, true},
  };
  for (const auto& c : cases) {
    QwkRig rig;
    rig.limits.memberBytes = 100000;
    TempDir outside;
    outside.write("victim", "the user's own");
    // The user's files, and a link a board might have left.
    rig.dir.write("SCRIPTS.CFG", "mine");
    rig.dir.write("DIALING.DIR", "mine too");
    ASSERT_EQ(::symlink(outside.file("victim").c_str(), rig.dir.file("DOOR.ID").c_str()), 0);
    TempDir stage;
    stage.write("CONTROL.DAT", testing::controlDat());
    stage.write("MESSAGES.DAT", testing::messagesDat({Msg{}}));
    stage.write("DOOR.ID", "DOOR = X\r\n");
    ASSERT_EQ(testing::shell("cd '" + stage.path() + "' && VICTIM='" + outside.file("victim") + "' && " + c.make +
                             " && zip -q -r -y -X '" + rig.dir.file("P.QWK") + "' ."),
              0)
        << c.name;
    if (c.patch) c.patch(rig.dir.file("P.QWK"));
    auto before = snapshot(rig.dir.path());

    EXPECT_EQ(rig.run({"P"}, ""), c.exitCode) << c.name << ": " << rig.row(2);
    EXPECT_EQ(rig.calls("PKUNZIP.EXE") > 0, c.unzipRuns) << c.name;
    auto after = snapshot(rig.dir.path());
    for (const auto& [name, contents] : after) {
      bool member = name == "CONTROL.DAT" || name == "MESSAGES.DAT" || name == "DOOR.ID";
      if (!member && name != "KORVQWK.$$$") {
        EXPECT_EQ(before.count(name) ? before[name] : "<new>", contents) << c.name << ": " << name;
      } else if (member && before[name] != contents) {
        struct stat st{};
        ASSERT_EQ(::lstat(rig.dir.file(name).c_str(), &st), 0) << c.name << ": " << name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name << ": " << name;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << c.name << ": " << name;
      }
    }
    EXPECT_EQ(outside.read("victim"), "the user's own") << c.name;
    EXPECT_FALSE(std::filesystem::exists("/tmp/" + escaped)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(rig.dir.path()).parent_path() / "CONTROL.DAT")) << c.name;
    if (c.exitCode == 5 && !c.unzipRuns) {
      EXPECT_NE(rig.row(2).find("not unpacked."), std::string::npos) << c.name;
    }
  }
}

// Programs the reader starts are refused wherever they lie in the packet, before unzip runs.
TEST(HostilePackets, ProgramsWeStartAreRefused) {
  struct Case {
    const char* name;
    std::string make;  // shell commands in the staging directory
  } cases[] = {
      {"SCRIBER.EXE", "printf x > scriber.exe && zip -q ../PROG.QWK scriber.exe"},
      {"PKZIP.EXE", "mkdir d && printf x > d/PKZIP.EXE && zip -q ../PROG.QWK d/PKZIP.EXE"},
  };
  for (const auto& c : cases) {
    QwkRig r;
    testing::shell("mkdir -p '" + r.dir.file("s") + "' && cd '" + r.dir.file("s") + "' && " + c.make);
    EXPECT_EQ(r.run({"PROG"}, " "), 5) << c.name;
    EXPECT_EQ(r.calls("PKUNZIP.EXE"), 0) << c.name;
    EXPECT_NE(r.row(2).find("not unpacked."), std::string::npos) << c.name << ": " << r.row(2);
  }
}

// unzip's own words stay off the screen, and when it fails they are shown below the error.
TEST(FatalErrors, WhatUnzipSaidIsShown) {
  QwkRig rig;
  testing::makePacket(rig.dir, "P.QWK", testing::standardFiles({Msg{"1", "ALL", "SYSOP", "HELLO", std::string(3000, 'x')}}));
  // The stored data of MESSAGES.DAT damaged: the directory reads well, unzip finds the damage.
  std::string d = readAll(rig.dir.file("P.QWK"));
  size_t data = d.find("MESSAGES.DAT") + 12 + 20;
  d[data] = static_cast<char>(d[data] ^ 0x55);
  writeAll(rig.dir.file("P.QWK"), d);
  EXPECT_EQ(rig.run({"P"}, ""), 5);
  EXPECT_EQ(rig.row(2).substr(0, 14), "PKUNZIP Error.");
  std::string said;
  for (int r = 3; r <= 25; ++r) said += rig.row(r) + "\n";
  EXPECT_NE(said.find("MESSAGES.DAT"), std::string::npos) << said;
  for (const auto& entry : std::filesystem::directory_iterator(rig.dir.path())) {
    EXPECT_NE(entry.path().filename().string().rfind(WorkDirectory::kPrefix, 0), 0u) << entry.path();
  }
}

// The sample packets pad their text blocks with NUL bytes: they read as blanks on screen, in the
// quote, the reply file and the REP packet.
TEST(SamplePackets, ReadToTheEndWithNulPaddingAsBlanks) {
  KORV_SKIP_WITHOUT_FIXTURES();
  struct Case {
    const char* file;
    int messages;
    bool toUser;
  } cases[] = {{"qwknet_DEMO1.QWK", 1, true}, {"qwknet_MULTICNF.QWK", 3, false}, {"qwknet_ANSI_DEMO.QWK", 1, false}};
  for (const auto& c : cases) {
    QwkRig rig;
    testing::shell("cp '" + korv::test::fixturePath(std::string("qwk/") + c.file) + "' '" + rig.dir.file("S.QWK") + "'");
    // When the editor starts, the last message is still on screen.
    std::string quote;
    int nulCells = 0;
    uint8_t addresseeAttr = 0;
    rig.m->onProgram("SCRIBER.EXE", [&](const std::string&, SimMachine& m) {
      quote = rig.dir.read("MESSAGE");
      for (int r = 1; r <= 25; ++r) {
        for (int col = 1; col <= 80; ++col) nulCells += m.screen().charAt(col, r) == 0;
      }
      addresseeAttr = m.screen().attrAt(7, 1);
      return 0;
    });
    // Every message but the last read, the last answered with every default.
    EXPECT_EQ(rig.run({"S"}, std::string(static_cast<size_t>(c.messages - 1), ' ') + "R"), 0) << c.file;
    EXPECT_FALSE(rig.dir.exists("MESSAGES.DAT")) << c.file;
    EXPECT_EQ(addresseeAttr == 139, c.toUser) << c.file;
    EXPECT_EQ(nulCells, 0) << c.file;
    EXPECT_FALSE(quote.empty()) << c.file;
    EXPECT_EQ(quote.find('\0'), std::string::npos) << c.file;
    std::string reply = rig.dir.read("S.MSG");
    ASSERT_GT(reply.size(), 256u) << c.file;
    EXPECT_EQ(reply.find('\0', 256), std::string::npos) << c.file;  // the header keeps its binary bytes
    EXPECT_EQ(testing::shell("cd '" + rig.dir.path() + "' && unzip -p S.REP S.MSG | cmp -s - S.MSG"), 0) << c.file;
  }
}

// A conference number whose bytes include a blank is filed as that conference, not as 0.
TEST(HostilePackets, ConferenceWithABlankByte) {
  QwkRig rig;
  testing::makePacket(rig.dir, "P.QWK", testing::standardFiles({Msg{"1", "ALL", "SYSOP", "Hi", "Text\xE3", 32, 0}}));
  ASSERT_EQ(rig.run({"P"}, "R"), 0);
  std::string header = rig.dir.read("P.MSG").substr(128, 128);
  EXPECT_EQ(header.substr(1, 7), "32     ");
  EXPECT_EQ(header.substr(123, 2), std::string("\x20\x00", 2));
}

}  // namespace
}  // namespace korv::qwk
