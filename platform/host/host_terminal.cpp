/*
 * Takes a terminal into raw mode, draws frames on it, feeds its input to the key decoder and gives
 * it back with its first settings. The constructor saves those settings once, and each return from
 * raw mode restores that same copy. raw_ and finished_ gate the drawing: without raw mode nothing
 * is drawn, and after finish() nothing more happens on the screen. HostSignals is kept supplied
 * with the settings and closing bytes for as long as raw mode lasts.
 */
#include "platform/host/host_terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/host_signals.h"

namespace korv {
namespace {

// The modes are button presses, motion while a button is held, and SGR coordinates; switching off
// goes in reverse order.
constexpr const char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr const char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

}  // namespace

bool terminalReportsMouse(std::string_view term, bool consoleMouseServer) {
  if (term.empty() || term == "dumb") return false;
  if (term == "linux") return consoleMouseServer;
  return true;
}

HostTerminal::HostTerminal(int inFd, int outFd, bool brightAsBold)
    : inFd_(inFd), outFd_(outFd), renderer_(brightAsBold) {
  // This fails when inFd is not a terminal; raw_ then stays false, so present(), bell() and
  // suspend() do nothing.
  haveSaved_ = ::tcgetattr(inFd_, &saved_) == 0;
  enterRaw();
  querySize();
}

HostTerminal::~HostTerminal() {
  if (!finished_) {
    Screen blank;
    finish(blank);
  }
}

void HostTerminal::enterRaw() {
  if (!haveSaved_) return;
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A read returns as soon as one byte is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(inFd_, TCSAFLUSH, &raw);
  HostSignals::setRestore(inFd_, &saved_);
  HostSignals::setLeaveBytes(std::string(kMouseOff) + "\x1b[0m\x1b[?25h\x1b[?7h\r\n");
  // No real row is -1, so the next frame drawn replaces the general leave bytes set above with
  // ones that fit the screen.
  leaveRow_ = -1;
  raw_ = true;
  writeAll("\x1b[?7l");  // no line wrapping while we draw
}

void HostTerminal::leaveRaw() {
  if (!raw_) return;
  HostSignals::setRestore(-1, nullptr);
  ::tcsetattr(inFd_, TCSADRAIN, &saved_);
  raw_ = false;
}

void HostTerminal::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(outFd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Somebody made our output non-blocking: wait for room rather than lose a frame.
      timespec pause{0, 1000000};
      ::nanosleep(&pause, nullptr);
      continue;
    }
    if (n <= 0) return;  // the terminal is gone (hang-up): nothing more to show
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void HostTerminal::querySize() {
  winsize size{};
  // A terminal that reports 0 columns or rows is ignored, and the renderer keeps the size it had.
  if (::ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    renderer_.setTerminalSize(size.ws_col, size.ws_row);
  }
}

void HostTerminal::readInput(uint64_t nowMicros) {
  char buffer[4096];
  ssize_t n = ::read(inFd_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.feed(std::string_view(buffer, static_cast<size_t>(n)), nowMicros);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    inputClosed_ = true;
  }
}

void HostTerminal::present(const Screen& screen, bool mouseReporting) {
  if (!raw_ || finished_) return;
  out_.clear();
  if (mouseReporting && !mouseOn_) {
    out_ += kMouseOn;
    mouseOn_ = true;
  }
  renderer_.render(
      Frame{&screen.video(), screen.cursorColumn(), screen.cursorRow(), screen.cursorVisible(), screen.iceColours()},
      out_);
  if (out_.empty()) return;
  writeAll(out_);
  int row = HostRenderer::lastUsedRow(screen.video());
  // The leave bytes depend on the last row in use, so they are rebuilt only when it moves.
  if (row != leaveRow_) {
    HostSignals::setLeaveBytes(std::string(kMouseOff) + HostRenderer::leaveSequence(screen.video()));
    leaveRow_ = row;
  }
}

void HostTerminal::bell() {
  if (raw_ && !finished_) writeAll("\a");
}

void HostTerminal::resized() {
  querySize();
  renderer_.invalidate();
}

void HostTerminal::suspend(const Screen& screen) {
  if (!raw_ || finished_) return;
  // The child should find the current screen; passing mouseOn_ keeps this frame from switching
  // reporting on.
  present(screen, mouseOn_);
  std::string out = kMouseOff;
  mouseOn_ = false;
  out += "\x1b[0m\x1b[?25h\x1b[?7h";
  out += "\x1b[" + std::to_string(screen.cursorRow()) + ";" + std::to_string(screen.cursorColumn()) + "H";
  writeAll(out);
  leaveRaw();
  // resume() takes the foreground back only if it was ours here, so a background process does not
  // seize the terminal.
  foregroundAtSuspend_ = ::tcgetpgrp(inFd_) == ::getpgrp();
}

void HostTerminal::resume() {
  if (finished_) return;
  if (foregroundAtSuspend_ && ::tcgetpgrp(inFd_) != ::getpgrp()) {
    // Taking the foreground from the background is what SIGTTOU stops a process for.
    sigset_t block, old;
    ::sigemptyset(&block);
    ::sigaddset(&block, SIGTTOU);
    ::pthread_sigmask(SIG_BLOCK, &block, &old);
    ::tcsetpgrp(inFd_, ::getpgrp());
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  foregroundAtSuspend_ = false;
  // After suspend() this does nothing. After a job-control stop raw_ may still be set, and the
  // saved settings are put back before raw mode is entered afresh.
  leaveRaw();
  enterRaw();
  querySize();
  renderer_.invalidate();  // the child drew on it
}

void HostTerminal::finish(const Screen& screen) {
  if (finished_) return;
  if (raw_) {
    if (renderer_.tooSmall()) {
      // The notice is on the terminal, not the screen: show the last screen as plain lines.
      std::string out = std::string(kMouseOff) + "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?7h";
      for (char c : screenAsText(screen.video())) {
        // The carriage return starts each line at the left edge whether or not the terminal adds
        // one to a line feed.
        if (c == '\n') out += '\r';
        out += c;
      }
      writeAll(out);
    } else {
      present(screen, mouseOn_);
      writeAll(std::string(kMouseOff) + HostRenderer::leaveSequence(screen.video()));
    }
    mouseOn_ = false;
  }
  leaveRaw();
  finished_ = true;
}

}  // namespace korv
