// The whole path against the demo board: the built-in modem dials it over telnet, the board sends
// its file with sz, the detector sees the offer and rz receives through the serial driver's child
// line; then the board's rz asks for an upload and sz sends one.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/host/host_machine.h"
#include "platform/sim/sim_machine.h"
#include "serial/serial_child_line.h"
#include "serial/serial_driver.h"
#include "transfer/transfer_run.h"
#include "transfer/zmodem_detect.h"
#include "tools/demoboard/tests/demoboard_process.h"


namespace korv {
namespace {

using DemoBoard = testing::DemoBoardProcess;

// Builds 65,536 bytes: the 256 byte values in ascending order, 256 times over. The test compares
// the received KORVDEMO.BIN with this string byte for byte, so a control byte swallowed or changed
// on the line shows up.
std::string offered() {
  std::string s;
  for (int round = 0; round < 256; ++round) {
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  }
  return s;
}

// Fixture for one call to the board. The objects form a chain, the child line built on the driver
// and the driver on the machine, and the tests read the line only through until(), which feeds
// both received_ and detector_.
class BoardCall : public ::testing::Test {
 protected:
  void SetUp() override {
    if (findExecutable("rz").empty() || findExecutable("sz").empty()) GTEST_SKIP() << "lrzsz is not installed";
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    // All four pipe ends are kept for TearDown to close. The machine is given in[0] and out[1];
    // the test holds the other two open.
    fds_ = {in[0], in[1], out[0], out[1]};
    ::setenv("KORV_COM1", "modem", 1);
    char arg0[] = "korvtest";
    char* argv[] = {arg0, nullptr};
    // KORV_COM1 is set only while the machine is constructed, so programs started later do not
    // inherit it.
    machine_ = std::make_unique<HostMachine>(1, argv, HostIo{in[0], out[1]});
    ::unsetenv("KORV_COM1");
    machine_->files().setCurrentHostDirectory(dir_.path());
    driver_ = std::make_unique<SerialDriver>(*machine_);
    ASSERT_EQ(driver_->openPort(1), kOpenInstalled);
    driver_->setBaudRate(57600);
    driver_->raiseDtr();
    bridge_ = std::make_unique<SerialChildLine>(*driver_);
  }
  void TearDown() override {
    // Released in the reverse order of construction, with the pipe ends last because the machine
    // was given two of them. After a skipped SetUp this still runs, with null pointers and an
    // empty fds_.
    bridge_.reset();
    driver_.reset();
    machine_.reset();
    for (int fd : fds_) ::close(fd);
  }
  // Runs the receive side until `text` has come or the detector asks for a transfer (10 s at
  // most); the text received since the last call.
  std::string until(std::string_view text, ZmodemAction* action = nullptr) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      machine_->idleUntil(machine_->nowMicros() + 10000);
      uint8_t b = 0;
      while (driver_->takeByte(b)) {
        received_ += static_cast<char>(b);
        // Each byte passes through the detector once, even when the caller wants no action;
        // without an `action` pointer a detected offer is dropped and reading goes on.
        ZmodemAction a = detector_.zmodemDetect(b, true, machine_->nowMicros());
        if (a != ZmodemAction::None && action) {
          *action = a;
          return take();
        }
      }
      // Checked only after the driver has been drained, so the returned text can run on past
      // `text`. An empty `text` leaves just the detector or the deadline to end the wait.
      if (!text.empty() && received_.find(text) != std::string::npos) return take();
    }
    return take();
  }
  std::string take() {
    // Swapping empties received_, so the next until() cannot match a prompt that was already
    // returned.
    std::string all;
    all.swap(received_);
    return all;
  }
  void pause(uint64_t micros) {
    uint64_t end = machine_->nowMicros() + micros;
    while (machine_->nowMicros() < end) machine_->idleUntil(end);
  }
  TransferLink link() { return TransferLink{*machine_, bridge_.get(), [](std::string_view) {}}; }

  TempDir dir_;
  std::vector<int> fds_;
  std::unique_ptr<HostMachine> machine_;
  std::unique_ptr<SerialDriver> driver_;
  std::unique_ptr<SerialChildLine> bridge_;
  ZmodemDetector detector_;
  std::string received_;
};

TEST_F(BoardCall, AutoDownloadFromTheBoardAndAnUploadToIt) {
  DemoBoard board;
  ASSERT_GT(board.port(), 0);
  // 31 bytes: 11 in the first line and 20 in the second, each with its CR and LF. The board's
  // report is checked for this number below.
  dir_.write("UPLOAD.TXT", "an upload\r\nwith \x18 and \xFF in it\r\n");
  driver_->sendString("ATDT127.0.0.1:" + std::to_string(board.port()) + "\r");
  ASSERT_NE(until("Name: ").find("CONNECT"), std::string::npos);
  driver_->sendString("Tester\r");
  until("Password: ");
  driver_->sendString("secret\r");
  std::string menu = until("Command: ");
  EXPECT_NE(menu.find("Download KORVDEMO.BIN by Zmodem"), std::string::npos);

  driver_->sendString("D");
  ZmodemAction action = ZmodemAction::None;
  until("", &action);
  ASSERT_EQ(action, ZmodemAction::Download);
  TransferOutcome got = runAutoDownload(1, "", link());
  // The detector must hear of the end before reading resumes; the until() below then expects no
  // second offer in the bytes that follow the transfer.
  detector_.transferEnded(machine_->nowMicros());
  EXPECT_EQ(got.result.dosError, 0);
  ASSERT_EQ(got.arrivals.size(), 1u);
  EXPECT_EQ(got.arrivals[0].storedAs, "KORVDEMO.BIN");
  EXPECT_EQ(dir_.read("KORVDEMO.BIN"), offered());
  action = ZmodemAction::None;
  EXPECT_NE(until("Command: ", &action).find("Transfer finished."), std::string::npos);
  EXPECT_EQ(action, ZmodemAction::None);

  pause(1'200'000);  // the user reads the menu before choosing
  driver_->sendString("U");
  until("", &action);
  ASSERT_EQ(action, ZmodemAction::Upload);
  got = runDszUpload(1, "UPLOAD.TXT", link());
  detector_.transferEnded(machine_->nowMicros());
  EXPECT_EQ(got.result.dosError, 0);
  EXPECT_EQ(got.result.exitCode, 0);
  std::string report = until("Command: ");
  EXPECT_NE(report.find("Received UPLOAD.TXT, 31 bytes."), std::string::npos) << report;

  driver_->sendString("G");
  EXPECT_NE(until("Call again!").find("Goodbye"), std::string::npos);
}

}  // namespace
}  // namespace korv
