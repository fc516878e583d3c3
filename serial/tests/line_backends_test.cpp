// The TCP and child-process lines behind the driver, and the bridge that hands the port's line to
// an outside program.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "platform/host/line_child.h"
#include "platform/sim/line_script.h"
#include "platform/host/line_tcp.h"
#include "platform/host/serial_ports.h"
#include "platform/sim/sim_machine.h"
#include "serial/serial_child_line.h"
#include "serial/tests/loopback.h"
#include "serial/serial_driver.h"
#include "serial/tests/stalled_upload.h"

namespace korv {
namespace {

// Returns 256 bytes holding each value from 0 to 255 once, in order, so a line that swallows NUL,
// strips the high bit or translates a control character fails the comparison.
std::string allBytes() {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  return all;
}

// Members are built in declaration order and destroyed in reverse: the machine needs the
// directory's path and the driver needs the machine, so keep dir, machine and driver in this
// order.
class LineFixture : public ::testing::Test {
 protected:
  LineFixture() : machine(dir.path()), driver(machine) {}
  // The line is attached before the port is opened. A failed ASSERT here leaves only this helper,
  // so the calling test still goes on, marked as failed.
  void openOn(std::shared_ptr<LineBackend> line) {
    attachLine(machine, 1, std::move(line));
    ASSERT_EQ(driver.openPort(1), kOpenInstalled);
  }
  // Two clocks run here: each round advances the machine by 1000 virtual microseconds and then
  // really sleeps 500, because child processes and sockets progress in real time. 4000 rounds give
  // about 4 s virtual and at least 2 s real before it returns false. Received bytes are collected
  // before done() is asked, so a condition on carrier sees everything that arrived in the same
  // round.
  bool runUntil(const std::function<bool()>& done, const std::function<void()>& each = {}) {
    for (int round = 0; round < 4000; ++round) {
      if (each) each();
      machine.advance(1000);
      uint8_t b = 0;
      while (driver.takeByte(b)) received.push_back(static_cast<char>(b));
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  }
  TempDir dir;
  SimMachine machine;
  SerialDriver driver;
  std::string received;
};

TEST_F(LineFixture, ChildProcessLineRunsWhileDtrIsOn) {
  openOn(std::make_shared<ChildProcessLine>("cat"));
  EXPECT_FALSE(driver.carrierDetected());
  driver.raiseDtr();
  machine.poll();
  EXPECT_TRUE(driver.carrierDetected());
  for (char c : allBytes()) ASSERT_TRUE(driver.sendChar(static_cast<uint8_t>(c)));
  ASSERT_TRUE(runUntil([&] { return received.size() >= 256; }));
  EXPECT_EQ(received, allBytes());
  driver.dropDtr();
  machine.poll();
  EXPECT_FALSE(driver.carrierDetected());
}

// The child exits by itself with DTR still on. The text is compared as soon as carrier is seen
// off, so carrier must not fall while output is still on its way.
TEST_F(LineFixture, ChildThatEndsDropsCarrierAfterItsOutput) {
  openOn(std::make_shared<ChildProcessLine>("printf 'hello'"));
  driver.raiseDtr();
  ASSERT_TRUE(runUntil([&] { return !driver.carrierDetected(); }));
  EXPECT_EQ(received, "hello");
}

// Gives an empty string if the file cannot be opened, as happens when a process vanishes before
// its /proc entry is read.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(LineFixture, HangingUpEndsTheRemotesOwnChildrenToo) {
  std::string pidFile = dir.file("sleeper.pid");
  // The shell writes the pid file before it prints "ready", so the file is complete once that word
  // arrives. The final wait keeps the shell itself alive until DTR drops.
  openOn(std::make_shared<ChildProcessLine>("sleep 1000 & echo $! > '" + pidFile + "'; printf ready; wait"));
  driver.raiseDtr();
  ASSERT_TRUE(runUntil([&] { return received == "ready"; }));
  pid_t sleeper = static_cast<pid_t>(std::stol(dir.read("sleeper.pid")));
  driver.dropDtr();
  machine.poll();
  // Gone, or ended and waiting only to be reaped by whoever adopted it.
  auto ended = [&] {
    // Signal 0 delivers nothing and only asks whether the process can be signalled. A zombie still
    // answers, hence the look at its state below.
    if (::kill(sleeper, 0) != 0) return true;
    std::string stat = readFile("/proc/" + std::to_string(sleeper) + "/stat");
    // The command name stands in parentheses and may itself contain spaces or parentheses, so the
    // search is for the last one. In "123 (sleep) Z 1" it is at index 10 and the state letter at
    // index 12.
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && stat.size() > paren + 2 && stat[paren + 2] == 'Z';
  };
  bool gone = false;
  // Allows about one second, 200 tries 5 ms apart, since processes end asynchronously.
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = ended();
    if (!gone) ::usleep(5000);
  }
  EXPECT_TRUE(gone) << "the remote's child outlived the call";
}

TEST_F(LineFixture, TcpLineConnectsOnDtrAndPassesBytesUntouched) {
  testing::LoopbackSocket server = testing::bindLoopback(1);
  int listener = server.fd;
  openOn(std::make_shared<TcpLine>(machine, "127.0.0.1:" + std::to_string(server.port)));
  driver.raiseDtr();
  ASSERT_TRUE(runUntil([&] { return driver.carrierDetected(); }));
  // The kernel completes the handshake for a listening socket by itself, so carrier can come up
  // before this accept.
  int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(send(peer, allBytes().data(), 256, 0), 256);
  ASSERT_TRUE(runUntil([&] { return received.size() >= 256; }));
  EXPECT_EQ(received, allBytes());
  for (char c : allBytes()) ASSERT_TRUE(driver.sendChar(static_cast<uint8_t>(c)));
  machine.poll();
  machine.poll();
  std::string got;
  char buf[512];
  for (int i = 0; i < 100 && got.size() < 256; ++i) {
    machine.poll();
    // Must not block: the loop has to keep polling the machine, which moves the remaining bytes
    // out.
    ssize_t n = recv(peer, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(got, allBytes());
  close(peer);
  EXPECT_TRUE(runUntil([&] { return !driver.carrierDetected(); }));
  close(listener);
}

// Taking received bytes in blocks of any size, byte by byte in between, gives the stream in order;
// with RTS off nothing is taken.
TEST_F(LineFixture, TcpLineHandsOverReceivedBlocksAsSingleBytesWould) {
  testing::LoopbackSocket server = testing::bindLoopback(1);
  TcpLine line(machine, "127.0.0.1:" + std::to_string(server.port));
  // This test works the line directly, without the driver. The connection has to be started here,
  // as the accept below blocks until one arrives.
  line.setControlLines(true, true);
  int peer = accept(server.fd, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  std::string sent;
  for (int i = 0; i < 64; ++i) sent += allBytes();
  ASSERT_EQ(send(peer, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
  std::string got;
  // Cycled by round: round 3 asks for up to 300 bytes and then one single byte, while round 1 asks
  // for none and must get 0.
  const size_t sizes[] = {1, 0, 7, 300, 4096};
  for (int round = 0; round < 4000 && got.size() < sent.size(); ++round) {
    line.service(0, true);
    uint8_t byte = 0;
    uint8_t block[4096];
    // Both calls with false must come back empty even while data is waiting. A byte taken here
    // would be missing from the final comparison.
    ASSERT_FALSE(line.receive(byte, false));
    ASSERT_EQ(line.receiveBlock(block, sizeof block, false), 0u);
    const size_t max = sizes[round % 5];
    const size_t n = line.receiveBlock(block, max, true);
    ASSERT_LE(n, max);
    got.append(reinterpret_cast<const char*>(block), n);
    if (line.receive(byte, true)) got.push_back(static_cast<char>(byte));
    if (n == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(got, sent);
  close(peer);
  close(server.fd);
}

TEST_F(LineFixture, TcpLineDropsCtsWhileTheRemoteDoesNotRead) {
  testing::LoopbackSocket server = testing::bindLoopback(1, 0, 4096);  // a small window
  int listener = server.fd;
  auto line = std::make_shared<TcpLine>(machine, "127.0.0.1:" + std::to_string(server.port));
  openOn(line);
  driver.raiseDtr();
  ASSERT_TRUE(runUntil([&] { return driver.carrierDetected(); }));
  shrinkSendBuffer(line->waitFd());
  int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);

  std::string got;
  // Only drain() calls the read probe, so the remote takes nothing during the first two steps. The
  // three steps must run in this order, each starting from the state the one before left.
  StalledUpload upload(machine, driver,
                       {[&] { return line->modemLines().cts; }, [&] { return line->backlog(); },
                        [&] {
                          char buf[65536];
                          ssize_t n = 0;
                          while ((n = recv(peer, buf, sizeof buf, MSG_DONTWAIT)) > 0)
                            got.append(buf, static_cast<size_t>(n));
                        },
                        [&] { return got.size(); }, [&] { return got; }});
  upload.fillUntilCtsOff();
  upload.holdFor(2'000'000);
  upload.drain();
  close(peer);
  close(listener);
}

TEST_F(LineFixture, ChildProcessLineDropsCtsWhileTheChildDoesNotRead) {
  // The child waits for a go-ahead file before it starts reading its input.
  std::string go = dir.file("go"), out = dir.file("out");
  auto line = std::make_shared<ChildProcessLine>("while [ ! -e '" + go + "' ]; do sleep 0.01; done; exec cat > '" +
                                                 out + "'");
  openOn(line);
  driver.raiseDtr();
  machine.poll();
  ASSERT_TRUE(driver.carrierDetected());
  shrinkSendBuffer(line->waitFd());

  // The output file does not exist until the child starts cat, and that counts as zero bytes
  // arrived.
  auto outSize = [&]() -> size_t {
    struct stat st {};
    return ::stat(out.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
  };
  StalledUpload upload(machine, driver,
                       {[&] { return line->modemLines().cts; }, [&] { return line->backlog(); },
                        [&] {
                          // The first call releases the child, which then reads on its own; later
                          // calls find the file and do nothing.
                          if (::access(go.c_str(), F_OK) != 0) dir.write("go", "");
                        },
                        outSize, [&] { return dir.read("out"); }});
  upload.fillUntilCtsOff();
  upload.holdFor(2'000'000);
  upload.drain();
  driver.dropDtr();
  machine.poll();
}

// The port's line handed to a real child (cat): what the remote sends reaches the child's
// standard input and what the child writes goes out on the line, NUL and 0xFF included. The pump
// here plays the machine's part while a transfer program runs.
TEST_F(LineFixture, ChildLineCarriesThePortToAProgram) {
  auto line = std::make_shared<ScriptedLine>();
  openOn(line);
  SerialChildLine bridge(driver);
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // If the child kept this write end, cat would hold its own input open and never see end of
    // file.
    close(toChild[1]);
    close(fromChild[0]);
    execlp("cat", "cat", static_cast<char*>(nullptr));
    // Reached only if exec fails. _exit ends the copy without running the test program's exit
    // handlers or flushing its buffers a second time.
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  // With no output ready, read then returns -1 instead of stopping the pump.
  fcntl(fromChild[0], F_SETFL, O_NONBLOCK);

  std::string payload;
  // 20 times 256 is 5120 bytes, more than one 4096-byte buffer, so the transfer takes several
  // rounds.
  for (int i = 0; i < 20; ++i) payload += allBytes();
  line->queue(payload);
  for (int round = 0; round < 4000 && line->sent.size() < payload.size(); ++round) {
    machine.poll();
    uint8_t buf[4096];
    size_t n = bridge.toChild(buf, sizeof buf);
    if (n > 0) {
      ASSERT_EQ(write(toChild[1], buf, n), static_cast<ssize_t>(n));
    }
    // Reads no more than the bridge has room for; the rest stays in the pipe for a later round.
    if (size_t room = std::min(sizeof buf, bridge.fromChildRoom()); room > 0) {
      ssize_t got = read(fromChild[0], buf, room);
      if (got > 0) bridge.fromChild(buf, static_cast<size_t>(got));
    }
    bridge.drain();
    if (n == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(line->sent, payload);
  // Closing the last write end gives cat its end of file, so the waitpid below can return.
  close(toChild[1]);
  close(fromChild[0]);
  waitpid(pid, nullptr, 0);
}

}  // namespace
}  // namespace korv
