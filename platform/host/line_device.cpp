/*
 * Drives a serial port through one raw, non-blocking tty descriptor, opened in the constructor and
 * held until destruction. Received bytes are handed out from a buffer that is refilled by a single
 * read once it is empty, while sent bytes go straight to the tty one at a time. Modem line states
 * are cached, and service() renews them. If the open fails, the reason stays in error_ and the
 * negative fd_ keeps the other methods off the device.
 */
#include "platform/host/line_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korv {
speed_t lineSpeed(uint32_t rate) {
  struct Entry {
    uint32_t rate;
    speed_t speed;
  };
  static constexpr Entry kSpeeds[] = {
      {50, B50},     {75, B75},       {110, B110},     {134, B134},     {150, B150},
      {200, B200},   {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},
      {2400, B2400}, {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
      {57600, B57600}, {115200, B115200}};
  // The divisor gives rates such as 2400 exactly; anything between takes the nearest below.
  speed_t best = B50;
  // Relies on the table ascending: the last entry not above the rate wins, so 14400 gives B9600,
  // and a rate below 50 keeps B50.
  for (const Entry& e : kSpeeds)
    if (e.rate <= rate) best = e.speed;
  return best;
}

tcflag_t lineControlFlags(const LineFormat& f) {
  static constexpr tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
  // 5 to 8 data bits become index 0 to 3; the mask keeps other values inside the table.
  tcflag_t flags = kSizes[(f.dataBits - 5) & 3];
  if (f.stopBits == 2) flags |= CSTOPB;
  // CMSPAR makes the parity bit constant: 1 (mark) with PARODD, 0 (space) without.
  switch (f.parity) {
    case 'E': flags |= PARENB; break;
    case 'O': flags |= PARENB | PARODD; break;
    case 'M': flags |= PARENB | CMSPAR | PARODD; break;
    case 'S': flags |= PARENB | CMSPAR; break;
    default: break;
  }
  return flags;
}

DeviceLine::DeviceLine(std::string path) : path_(std::move(path)) {
  // O_NONBLOCK also keeps the open itself from waiting for carrier.
  fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = path_ + ": " + std::strerror(errno);
    return;
  }
  termios t{};
  if (tcgetattr(fd_, &t) == 0) {
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;  // carrier is read through the modem lines, not by the tty layer
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &t);
  }
  refreshLines(0);
}

DeviceLine::~DeviceLine() {
  if (fd_ >= 0) ::close(fd_);
}

void DeviceLine::transmit(uint8_t byte) {
  if (fd_ < 0) return;
  // The program sends slowly (one byte per interrupt); a full output buffer waits for room briefly
  // rather than dropping the byte.
  for (int tries = 0; tries < 1000; ++tries) {
    ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return;
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    // 1000 tries of 100 µs hold the caller for about 0.1 s at least before the byte is given up.
    usleep(100);
  }
}

void DeviceLine::readSome() {
  // Reading earlier would overwrite bytes not yet taken.
  if (fd_ < 0 || bufferHead_ < bufferSize_) return;
  ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
  bufferHead_ = 0;
  bufferSize_ = n > 0 ? static_cast<size_t>(n) : 0;
}

bool DeviceLine::receive(uint8_t& byte, bool) {
  readSome();
  if (bufferHead_ >= bufferSize_) return false;
  byte = buffer_[bufferHead_++];
  return true;
}

void DeviceLine::refreshLines(uint64_t now) {
  linesCheckedAt_ = now;
  if (fd_ < 0) {
    lines_ = {};
    return;
  }
  int bits = 0;
  if (!hasModemLines_ || ioctl(fd_, TIOCMGET, &bits) != 0) {
    // Latched: after one failure the lines read as on, and setControlLines() does nothing.
    hasModemLines_ = false;
    lines_.dcd = lines_.cts = lines_.dsr = true;
    lines_.ri = false;
    return;
  }
  lines_.dcd = bits & TIOCM_CAR;
  lines_.cts = bits & TIOCM_CTS;
  lines_.dsr = bits & TIOCM_DSR;
  lines_.ri = bits & TIOCM_RNG;
}

void DeviceLine::setControlLines(bool dtr, bool rts) {
  if (fd_ < 0 || !hasModemLines_) return;
  int dtrBit = TIOCM_DTR, rtsBit = TIOCM_RTS;
  ioctl(fd_, dtr ? TIOCMBIS : TIOCMBIC, &dtrBit);
  ioctl(fd_, rts ? TIOCMBIS : TIOCMBIC, &rtsBit);
}

void DeviceLine::setBreak(bool on) {
  if (fd_ >= 0) ioctl(fd_, on ? TIOCSBRK : TIOCCBRK, 0);
}

void DeviceLine::setLineFormat(const LineFormat& f) {
  format_ = f;
  if (fd_ < 0) return;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return;
  speed_t speed = lineSpeed(f.bitRate());
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  // Cleared first because lineControlFlags() only supplies bits to set; going from 7E to 8N would
  // otherwise leave PARENB on.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  t.c_cflag |= lineControlFlags(f);
  tcsetattr(fd_, TCSANOW, &t);
}

// A clock that has gone backwards also causes a refresh.
void DeviceLine::service(uint64_t now, bool) {
  // The modem lines cost a system call: look at them every 10 ms at most.
  if (now - linesCheckedAt_ >= 10000 || now < linesCheckedAt_) refreshLines(now);
}

}  // namespace korv
