#include "platform/host/line_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace korv {
namespace {
constexpr size_t kBufferLimit = 64 * 1024;
}

ChildProcessLine::ChildProcessLine(std::string command) : command_(std::move(command)) {}
ChildProcessLine::~ChildProcessLine() { stop(); }

void ChildProcessLine::start() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  pid_t pid = fork();
  if (pid < 0) {
    ::close(pair[0]);
    ::close(pair[1]);
    return;
  }
  if (pid == 0) {
    // A process group of its own, so that hanging up ends the remote's own children too; its
    // error output would scribble over the user's screen, so it goes nowhere.
    setpgid(0, 0);
    dup2(pair[1], 0);
    dup2(pair[1], 1);
    int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, 2);
    execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(pid, pid);  // also here, whichever of the two runs first
  ::close(pair[1]);
  fd_ = pair[0];
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  pid_ = pid;
}

void ChildProcessLine::stop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (pid_ > 0) {
    kill(-pid_, SIGHUP);
    int status = 0;
    // The child normally ends at once on the hang-up; do not wait for one that ignores it.
    for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(2000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  pid_ = -1;
  in_.clear();
  out_.clear();
  sendFlow_.update(0);
}

void ChildProcessLine::transmit(uint8_t byte) {
  // Kept whatever the backlog: CTS holds the driver back long before it matters.
  if (fd_ < 0) return;
  out_.push(byte);
  sendFlow_.update(out_.size());
}

bool ChildProcessLine::receive(uint8_t& byte, bool rts) {
  if (!rts) return false;
  if (in_.empty()) readSome();
  if (in_.empty()) return false;
  byte = in_.pop();
  return true;
}

ModemLines ChildProcessLine::modemLines() const {
  ModemLines lines;
  lines.dsr = true;
  lines.cts = sendFlow_.clearToSend();
  lines.dcd = fd_ >= 0 || !in_.empty();
  return lines;
}

void ChildProcessLine::setControlLines(bool dtr, bool) {
  if (dtr == dtr_) return;
  dtr_ = dtr;
  if (dtr) {
    start();
  } else {
    stop();
  }
}

short ChildProcessLine::waitEvents() const {
  short ev = in_.size() < kBufferLimit ? POLLIN : 0;
  if (!out_.empty()) ev |= POLLOUT;
  return ev;
}

void ChildProcessLine::readSome() {
  if (fd_ < 0 || in_.size() >= kBufferLimit) return;
  uint8_t buffer[8192];
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    in_.append(buffer, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    ::close(fd_);  // the child closed its end: carrier goes when its last bytes are taken
    fd_ = -1;
    out_.clear();  // nobody is left to take them
  }
}

void ChildProcessLine::writeSome() {
  while (fd_ >= 0 && !out_.empty()) {
    ssize_t n = ::send(fd_, out_.front(), out_.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    out_.drop(static_cast<size_t>(n));
  }
}

void ChildProcessLine::service(uint64_t, bool) {
  writeSome();
  readSome();
  sendFlow_.update(out_.size());
  if (fd_ < 0 && pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
  }
}

}  // namespace korv
