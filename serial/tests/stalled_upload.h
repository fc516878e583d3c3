#pragma once
// An upload through the driver to a remote that stops reading, then reads again: the steps that
// the network line backends share. The backend must drop CTS once its backlog passes SendFlow's
// high mark, keep the backlog there while the remote stays stalled (the driver holds the rest),
// raise CTS again below the low mark once the remote reads, and deliver every byte in order.

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/line_socket.h"
#include "platform/sim/sim_machine.h"
#include "serial/serial_driver.h"

namespace korv {

// Bytes with no short period, so a lost, doubled or swapped stretch shows in the comparison.
inline std::string unrepeatingBytes(size_t n) {
  std::string bytes;
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(x >> 16));
  }
  return bytes;
}

// Keeps the kernel's share of a stalled connection small (it would otherwise grow to megabytes on
// the loopback), so the backend's own queue fills after a few hundred KiB.
inline void shrinkSendBuffer(int fd) {
  int size = 4096;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

struct RemoteProbe {
  std::function<bool()> cts;          // the backend's CTS as the UART would see it
  std::function<size_t()> backlog;    // bytes queued in the backend for the remote
  std::function<void()> read;         // the remote takes what has arrived (one round)
  std::function<size_t()> arrived;    // how many bytes the remote has
  std::function<std::string()> data;  // what the remote got, for the final comparison
};

class StalledUpload {
 public:
  static constexpr size_t kPayloadSize = 768 * 1024;
  // How far the backlog may pass the high mark: the byte in flight when CTS dropped, doubled on a
  // telnet call.
  static constexpr size_t kOvershoot = 64;

  StalledUpload(SimMachine& machine, SerialDriver& driver, RemoteProbe probe)
      : machine_(machine), driver_(driver), probe_(std::move(probe)), payload_(unrepeatingBytes(kPayloadSize)) {}

  // Sends while CTS is on, byte by byte, so the driver's queue is empty once CTS goes off.
  void fillUntilCtsOff() {
    size_t atOff = 0;
    for (int round = 0; round < 2000; ++round) {
      while (sent_ < payload_.size() && probe_.cts() && driver_.trySendChar(byte(sent_))) ++sent_;
      noteBacklog();
      if (!probe_.cts()) {
        atOff = probe_.backlog();  // before the socket takes more of it
        break;
      }
      machine_.advance(1000);
    }
    ASSERT_FALSE(probe_.cts()) << "sent " << sent_;
    EXPECT_LT(sent_, payload_.size());
    EXPECT_GT(atOff, SendFlow::kHighMark);
  }

  // The remote stays stalled for `micros` of virtual time while the program keeps offering bytes:
  // the driver's queue fills and stops, the backlog does not grow.
  void holdFor(uint64_t micros) {
    size_t before = probe_.backlog();
    for (uint64_t t = 0; t < micros; t += 10'000) {
      while (sent_ < payload_.size() && driver_.trySendChar(byte(sent_))) ++sent_;
      machine_.advance(10'000);
      noteBacklog();
    }
    EXPECT_FALSE(probe_.cts());
    EXPECT_EQ(driver_.transmitCount(), SerialDriver::kTransmitQueueSize);
    EXPECT_LE(probe_.backlog(), before);
  }

  // The remote reads until it has everything; CTS must come back below the low mark on the way.
  void drain() {
    bool lastCts = probe_.cts();
    int ctsReturns = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (probe_.arrived() < payload_.size() && std::chrono::steady_clock::now() < deadline) {
      probe_.read();
      machine_.advance(1000);
      bool cts = probe_.cts();
      if (cts && !lastCts) {
        ++ctsReturns;
        // The driver may already have refilled from its queue when CTS was seen.
        EXPECT_LT(probe_.backlog(), SendFlow::kLowMark + SerialDriver::kTransmitQueueSize * 2);
      }
      lastCts = cts;
      while (sent_ < payload_.size() && driver_.trySendChar(byte(sent_))) ++sent_;
      noteBacklog();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_GE(ctsReturns, 1);
    EXPECT_LE(maxBacklog_, SendFlow::kHighMark + kOvershoot);
    ASSERT_EQ(probe_.arrived(), payload_.size());
    EXPECT_TRUE(probe_.data() == payload_) << "the bytes arrived changed or out of order";
  }

 private:
  uint8_t byte(size_t i) const { return static_cast<uint8_t>(payload_[i]); }
  void noteBacklog() { maxBacklog_ = std::max(maxBacklog_, probe_.backlog()); }

  SimMachine& machine_;
  SerialDriver& driver_;
  RemoteProbe probe_;
  std::string payload_;
  size_t sent_ = 0;
  size_t maxBacklog_ = 0;
};

}  // namespace korv
