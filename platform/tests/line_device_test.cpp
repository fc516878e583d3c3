// The host serial device backend on a pseudo-terminal pair made by socat: the UART's divisor and
// line control reach the tty's termios, and data passes both ways.
#include "platform/host/line_device.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/host/serial_ports.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

// Runs socat as a child for the object's lifetime, with the two ends linked under names in the
// test's directory. The directory must outlive the pair.
class PtyPair {
 public:
  explicit PtyPair(const TempDir& dir) : a_(dir.file("ttyA")), b_(dir.file("ttyB")) {
    pid_ = fork();
    if (pid_ == 0) {
      // Raw mode without echo passes every byte unchanged and sends none back.
      std::string left = "pty,raw,echo=0,link=" + a_, right = "pty,raw,echo=0,link=" + b_;
      execlp("socat", "socat", left.c_str(), right.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The links appear some time after the fork. The wait ends after about 5 seconds without
    // reporting a failure; the test notices when it opens the device.
    struct stat st {};
    for (int i = 0; i < 500 && (stat(a_.c_str(), &st) != 0 || stat(b_.c_str(), &st) != 0); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~PtyPair() {
    if (pid_ > 0) {
      // Ends socat, and collects it so that no zombie stays.
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& a() const { return a_; }
  const std::string& b() const { return b_; }

 private:
  std::string a_, b_;
  pid_t pid_ = -1;
};

TEST(LineDevice, BitRateParityAndDataBothWaysOnAPtyPair) {
  TempDir dir;
  PtyPair pty(dir);
  // Shared, because the test still asks the line for its format after attaching it to the machine.
  auto line = std::make_shared<DeviceLine>(pty.a());
  ASSERT_TRUE(line->isOpen()) << line->error();
  SimMachine machine(dir.path());
  attachLine(machine, 1, line);
  Bus& bus = machine.bus();

  // The bit rate is 115200 / divisor: 48 gives 2400 and 384 gives 300. In the control byte, bits 0
  // and 1 give the data bits, bit 2 the second stop bit, bit 3 parity, bit 4 even and bit 5 fixed
  // parity. So 0x1A is 7 bits with even parity, and 0x2A is 7 bits with the parity bit held at 1,
  // which termios writes as CMSPAR with PARODD.
  struct Case {
    uint16_t divisor;
    uint8_t lcr;
    speed_t speed;
    tcflag_t size, parity;
    bool twoStops;
  } cases[] = {
      {48, 0x03, B2400, CS8, 0, false},
      {12, 0x1A, B9600, CS7, PARENB, false},
      {3, 0x0A, B38400, CS7, PARENB | PARODD, false},
      {1, 0x07, B115200, CS8, 0, true},
      {384, 0x2A, B300, CS7, PARENB | CMSPAR | PARODD, false},
  };
  // The settings belong to the terminal and not to a descriptor, so a second one sees what the
  // line has set.
  int check = open(pty.a().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(check, 0);
  for (const Case& c : cases) {
    // Bit 7 of the control register turns 0x3F8 and 0x3F9 into the divisor's two bytes; 384 goes
    // out as 0x80 and 0x01. Writing c.lcr, with bit 7 clear, turns them back into the data and
    // interrupt registers.
    bus.out(0x3FB, 0x80);
    bus.out(0x3F8, static_cast<uint8_t>(c.divisor & 0xFF));
    bus.out(0x3F9, static_cast<uint8_t>(c.divisor >> 8));
    bus.out(0x3FB, c.lcr);
    termios t{};
    ASSERT_EQ(tcgetattr(check, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.divisor;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops) << c.divisor;
    // A pty keeps the speed and stop bits but forces 8 bits without parity, so the size and
    // parity that the line asks for are checked on the flags it computes.
    tcflag_t flags = lineControlFlags(line->format());
    EXPECT_EQ(flags & CSIZE, c.size) << c.divisor;
    EXPECT_EQ(flags & (PARENB | PARODD | CMSPAR), c.parity) << c.divisor;
  }
  close(check);
  // Back to 8 bits without parity, as the last case left 7 and every byte value is sent next.
  bus.out(0x3FB, 0x03);

  int remote = open(pty.b().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(remote, 0);
  std::string all;
  // All 256 values, so that a terminal translating line ends or acting on control characters would
  // show.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (char c : all) bus.out(0x3F8, static_cast<uint8_t>(c));
  std::string got;
  char buf[512];
  // A read may return only part of the data, so the pieces are joined until all have come.
  for (int i = 0; i < 200 && got.size() < all.size(); ++i) {
    ssize_t n = read(remote, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, all);

  ASSERT_EQ(write(remote, all.data(), all.size()), 256);
  got.clear();
  // Two clocks are at work: advance() moves the simulated machine on, and the short sleep gives
  // socat real time to pass the bytes. The received byte is taken only while bit 0 of the line
  // status says that one is ready.
  for (int i = 0; i < 2000 && got.size() < all.size(); ++i) {
    machine.advance(1000);
    while (bus.in(0x3FD) & 0x01) got.push_back(static_cast<char>(bus.in(0x3F8)));
    if (got.size() < all.size()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(got, all);
  // 0xB0 is 0x80 + 0x20 + 0x10. The mask leaves out the ring indicator and the four change bits.
  EXPECT_EQ(bus.in(0x3FE) & 0xB0, 0xB0);  // a pty has no modem lines: DCD, DSR, CTS on
  close(remote);
}

// A failed open does not throw: the object exists, keeps the system's reason in error(), and can
// still be called.
TEST(LineDevice, MissingDeviceSaysWhy) {
  DeviceLine line("/dev/ttyNOSUCHDEVICE");
  EXPECT_FALSE(line.isOpen());
  EXPECT_NE(line.error().find("No such file"), std::string::npos);
  uint8_t b = 0;
  // Without a device, receive() reports that there is no byte.
  EXPECT_FALSE(line.receive(b, true));
  line.transmit('x');  // harmless
}

}  // namespace
}  // namespace korv
