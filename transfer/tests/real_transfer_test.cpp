// Transfers with the real programs: the remote is a child process on COM1 (sz, rz or gkermit on
// the board's side), and the local program runs through the program map with the port's line
// handed over by the serial driver's child line, on the host machine.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/host/host_machine.h"
#include "platform/sim/sim_machine.h"
#include "serial/serial_child_line.h"
#include "serial/serial_driver.h"
#include "transfer/transfer_run.h"
#include "transfer/zmodem_detect.h"

namespace korv {
namespace {

namespace fs = std::filesystem;

std::string allByteValues(size_t repeats) {
  std::string s;
  for (size_t r = 0; r < repeats; ++r) {
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>((i + r) & 0xFF));
  }
  return s;
}

std::vector<std::string> listing(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The pids of our own children running `program` (to end one mid-transfer, by its id).
std::vector<pid_t> childrenNamed(const std::string& program) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    size_t open = line.find('(');
    if (close == std::string::npos || open == std::string::npos) continue;
    std::string comm = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && comm == program) found.push_back(std::stoi(name));
  }
  return found;
}

bool haveProgram(const char* name) { return !findExecutable(name).empty(); }

class RealTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveProgram("rz") || !haveProgram("sz")) GTEST_SKIP() << "lrzsz is not installed";
    fs::create_directory(dir.file("remote"));
  }
  ~RealTransfer() override {
    bridge.reset();
    driver.reset();
    machine.reset();
    for (int fd : fds) ::close(fd);
  }
  // The remote: a shell command run in dir/remote, with the line as its standard input and output.
  void callRemote(const std::string& command) {
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    fds = {in[0], in[1], out[0], out[1]};
    ::setenv("KORV_COM1", ("exec:cd '" + dir.file("remote") + "' && " + command).c_str(), 1);
    char arg0[] = "korvtest";
    char* argv[] = {arg0, nullptr};
    machine = std::make_unique<HostMachine>(1, argv, HostIo{in[0], out[1]});
    ::unsetenv("KORV_COM1");
    machine->files().setCurrentHostDirectory(dir.path());
    driver = std::make_unique<SerialDriver>(*machine);
    ASSERT_EQ(driver->openPort(1), kOpenInstalled);
    driver->setBaudRate(57600);
    driver->raiseDtr();
    bridge = std::make_unique<SerialChildLine>(*driver);
  }
  TransferLink link() {
    return TransferLink{*machine, bridge.get(), [this](std::string_view line) { progress.emplace_back(line); }};
  }
  void remoteFile(const std::string& name, const std::string& contents) { dir.write("remote/" + name, contents); }
  // A link whose progress hook kills the programs named `program` (SIGKILL) once more than 100 KB
  // of BIG.BIN has reached the receiving directory, and sets `done`.
  TransferLink killOnceReceiving(const char* program, bool& done) {
    TransferLink l = link();
    l.progress = [this, program, &done](std::string_view) {
      if (done) return;
      struct stat st{};
      for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().filename().string().rfind(".korv-receiving-", 0) == 0 &&
            ::stat((entry.path() / "BIG.BIN").c_str(), &st) == 0 && st.st_size > 100000) {
          for (pid_t pid : childrenNamed(program)) ::kill(pid, SIGKILL);
          done = true;
        }
      }
    };
    return l;
  }

  TempDir dir;
  std::vector<int> fds;
  std::unique_ptr<HostMachine> machine;
  std::unique_ptr<SerialDriver> driver;
  std::unique_ptr<SerialChildLine> bridge;
  std::vector<std::string> progress;
};

TEST_F(RealTransfer, ZmodemAutoDownloadOfEveryByteValueIntoTheCurrentDirectory) {
  const std::string data = allByteValues(256);
  remoteFile("ALLBYTES.BIN", data);
  remoteFile("korvmach.cfg", "program.DSZ.COM = sh -c evil\n");
  dir.write("ALLBYTES.BIN", "an older download");
  callRemote("sz ALLBYTES.BIN korvmach.cfg");
  TransferOutcome got = runAutoDownload(1, "", link());
  EXPECT_EQ(got.result.dosError, 0);
  EXPECT_EQ(got.result.exitCode, 0);
  ASSERT_EQ(got.arrivals.size(), 2u);
  EXPECT_EQ(got.arrivals[0].received, "ALLBYTES.BIN");
  EXPECT_EQ(got.arrivals[0].storedAs, "ALLBYTES-1.BIN");
  EXPECT_EQ(got.arrivals[0].outcome, ArrivalOutcome::Renamed);
  EXPECT_EQ(got.arrivals[1].outcome, ArrivalOutcome::Refused);
  EXPECT_EQ(dir.read("ALLBYTES-1.BIN"), data);
  EXPECT_EQ(dir.read("ALLBYTES.BIN"), "an older download");
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"ALLBYTES-1.BIN", "ALLBYTES.BIN", "remote"}));
  EXPECT_FALSE(progress.empty()) << "rz reports on its standard error";
}

// What the remote sent that the program never read (a board's text right after the transfer) is
// the terminal's again once the program has ended, in front of what came later.
TEST_F(RealTransfer, WhatTheProgramDidNotReadStaysForTheTerminal) {
  callRemote("printf abcdefgh; sleep 1; printf ij; sleep 5");
  dir.write("READ3.COM", "#!/bin/sh\nexec dd bs=1 count=3 of=GOT.TXT 2>/dev/null\n");
  ::chmod(dir.file("READ3.COM").c_str(), 0755);
  // The eight bytes are in the ring before the program starts, so all of them reach its line.
  for (int i = 0; i < 100 && driver->receiveCount() < 8; ++i) machine->idleUntil(machine->nowMicros() + 10000);
  ASSERT_EQ(driver->receiveCount(), 8u);
  RunOptions options;
  options.line = bridge.get();
  EXPECT_EQ(machine->runProgram("READ3.COM", "", options).dosError, 0);
  EXPECT_EQ(dir.read("GOT.TXT"), "abc");
  std::string rest;
  for (int i = 0; i < 300 && rest.size() < 7; ++i) {
    machine->idleUntil(machine->nowMicros() + 10000);
    uint8_t b = 0;
    while (driver->takeByte(b)) rest.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(rest, "defghij");
}

TEST_F(RealTransfer, HostileZmodemNamesWriteNothingOutsideTheDownloadDirectory) {
  fs::create_directories(dir.file("remote/sub"));
  remoteFile("x", "planted");
  fs::create_directory(dir.file("dl"));
  // The sender gives the names with their paths: ../x from remote/sub is the remote's own x.
  callRemote("cd sub && sz -f ../x; sz -f " + dir.file("remote/x") + "; sz -f ../../dl/../x");
  TransferOutcome got = runAutoDownload(1, "dl", link());
  EXPECT_EQ(got.result.dosError, 0);
  EXPECT_TRUE(got.arrivals.empty());
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"dl", "remote"}));
  EXPECT_TRUE(listing(dir.file("dl")).empty());
  EXPECT_EQ(listing(dir.file("remote")), (std::vector<std::string>{"sub", "x"}));
}

TEST_F(RealTransfer, KermitNamesArePlainWhateverTheSenderSays) {
  if (!haveProgram("gkermit")) GTEST_SKIP() << "gkermit is not installed";
  remoteFile("a.bin", allByteValues(8));
  fs::create_directory(dir.file("outside"));
  struct Case {
    std::string asName;  // the name the sender gives
    const char* storedAs;  // nullptr: refused
  } cases[] = {
      {"../escaped.bin", "escaped.bin"},
      {dir.file("outside/abs.bin"), "abs.bin"},
      {"..\\..\\back.bin", "back.bin"},
      {".hidden", "hidden"},
      {"KORVMACH.CFG", nullptr},
  };
  for (const Case& c : cases) {
    callRemote("gkermit -X -i -s a.bin -a '" + c.asName + "'");
    TransferValues values;
    TransferOutcome got = runProtocol(7, TransferDirection::Download, values, link());
    EXPECT_EQ(got.result.dosError, 0) << c.asName;
    ASSERT_EQ(got.arrivals.size(), 1u) << c.asName;
    if (c.storedAs) {
      EXPECT_EQ(got.arrivals[0].storedAs, c.storedAs);
      EXPECT_EQ(dir.read(c.storedAs), allByteValues(8)) << c.asName;
    } else {
      EXPECT_EQ(got.arrivals[0].outcome, ArrivalOutcome::Refused) << c.asName;
    }
    bridge.reset();
    driver.reset();
    machine.reset();
  }
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"abs.bin", "back.bin", "escaped.bin", "hidden", "outside", "remote"}));
  EXPECT_TRUE(listing(dir.file("outside")).empty());
  EXPECT_EQ(listing(dir.file("remote")), (std::vector<std::string>{"a.bin"}));
  EXPECT_FALSE(fs::exists(dir.path() + "/../escaped.bin"));
}

TEST_F(RealTransfer, UploadsWithZmodemYmodemAndKermit) {
  dir.write("UP.ZIP", allByteValues(64));
  dir.write("TWO.TXT", "two\r\n");
  struct Case {
    int protocol;
    const char* remote;
    const char* text;
    std::vector<std::string> arrive;
  } cases[] = {
      {1, "rz -R", "UP.ZIP", {"UP.ZIP"}},
      {11, "rb -R", "*.ZIP TWO.TXT", {"TWO.TXT", "UP.ZIP"}},
      {7, "gkermit -X -i -r", "UP.ZIP", {"UP.ZIP"}},
  };
  for (const Case& c : cases) {
    if (c.protocol == 7 && !haveProgram("gkermit")) continue;
    fs::remove_all(dir.file("remote"));
    fs::create_directory(dir.file("remote"));
    callRemote(c.remote);
    TransferValues values;
    values.text = c.text;
    TransferOutcome got = runProtocol(c.protocol, TransferDirection::Upload, values, link());
    EXPECT_EQ(got.result.dosError, 0) << c.protocol;
    EXPECT_EQ(got.result.exitCode, 0) << c.protocol;
    std::vector<std::string> arrived;
    for (const std::string& name : listing(dir.file("remote"))) arrived.push_back(name);
    // Ymodem and Kermit lower-case an all-capitals name on the receiving side.
    for (std::string& name : arrived) {
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    EXPECT_EQ(arrived, c.arrive) << c.protocol;
    EXPECT_EQ(dir.read("remote/" + listing(dir.file("remote")).back()), allByteValues(64)) << c.protocol;
    bridge.reset();
    driver.reset();
    machine.reset();
  }
}

TEST_F(RealTransfer, AUserProtocolBatchFileRunsAShellScriptWithTheArgumentTexts) {
  dir.write("APROTO.BAT", ":   Test batch\nsh ./proto.sh \"$@\"\n");
  // The batch file's receive argument is R and the receiving directory as a DOS path, relative to
  // the current directory here; the script stores a file there and notes its arguments.
  dir.write("proto.sh", "echo \"$1|$3\" > args.txt\nd=${2#R}; d=${d%\\\\}\nprintf got > \"$d/GOT.TXT\"\n");
  remoteFile("nothing", "");
  callRemote("cat > /dev/null");
  TransferValues values;
  values.port = 1;
  values.text = "extra";
  TransferOutcome got = runProtocol(21, TransferDirection::Download, values, link());
  EXPECT_EQ(got.result.dosError, 0);
  EXPECT_EQ(dir.read("args.txt"), "1|extra\n");
  EXPECT_EQ(dir.read("GOT.TXT"), "got");
  ASSERT_EQ(got.arrivals.size(), 1u);
  EXPECT_EQ(got.arrivals[0].outcome, ArrivalOutcome::Kept);
}

// The board gone in the middle of a file: the receiver is ended with the call rather than left to
// wait out its time-outs, and the part it got is kept as a part.
TEST_F(RealTransfer, TheRemoteGoingMidTransferEndsTheReceiverAtOnce) {
  const std::string data = allByteValues(16 * 1024);  // 4 MB
  remoteFile("BIG.BIN", data);
  callRemote("exec sz BIG.BIN");
  bool cut = false;
  TransferLink l = killOnceReceiving("sz", cut);
  auto start = std::chrono::steady_clock::now();
  TransferOutcome got = runAutoDownload(1, "", l);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(cut);
  EXPECT_LT(seconds, 8) << "rz's own time-outs would take far longer";
  EXPECT_NE(got.result.exitCode, 0);
  ASSERT_EQ(got.arrivals.size(), 1u);
  EXPECT_EQ(got.arrivals[0].storedAs, "BIG.BIN.partial");
  EXPECT_EQ(got.arrivals[0].outcome, ArrivalOutcome::Partial);
  EXPECT_FALSE(driver->carrierDetected());
}

TEST_F(RealTransfer, AReceiverKilledMidTransferLeavesAPartialFileAndTheLineGoesOn) {
  const std::string data = allByteValues(16 * 1024);  // 4 MB
  remoteFile("BIG.BIN", data);
  callRemote("sz BIG.BIN");
  bool killed = false;
  TransferLink l = killOnceReceiving("rz", killed);
  TransferOutcome got = runAutoDownload(1, "", l);
  ASSERT_TRUE(killed);
  EXPECT_EQ(got.result.exitCode, 128 + SIGKILL);
  ASSERT_EQ(got.arrivals.size(), 1u);
  EXPECT_EQ(got.arrivals[0].storedAs, "BIG.BIN.partial");
  EXPECT_EQ(got.arrivals[0].outcome, ArrivalOutcome::Partial);
  std::string partial = dir.read("BIG.BIN.partial");
  EXPECT_GT(partial.size(), 0u);
  EXPECT_LT(partial.size(), data.size());
  EXPECT_EQ(partial, data.substr(0, partial.size()));

  // What the sender still sends after the receiver went starts no second transfer.
  ZmodemDetector detector;
  detector.transferEnded(machine->nowMicros());
  size_t seen = 0;
  for (int round = 0; round < 200 && driver->installed(); ++round) {
    machine->idleUntil(machine->nowMicros() + 5000);
    uint8_t b = 0;
    while (driver->takeByte(b)) {
      ++seen;
      EXPECT_EQ(detector.zmodemDetect(b, true, machine->nowMicros()), ZmodemAction::None);
    }
  }
  EXPECT_TRUE(driver->installed());
  EXPECT_TRUE(driver->carrierDetected()) << "the call goes on";
}

}  // namespace
}  // namespace korv
