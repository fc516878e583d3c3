#pragma once
// Signals on the host machine.
//
// Most signals become events on a self-pipe that the machine's wait includes, so they are handled
// on the program's thread at its next poll or idle step: a resize (SIGWINCH) repaints, a child's
// end (SIGCHLD) wakes the wait for it, SIGINT/SIGTERM/SIGHUP/SIGQUIT end the program through its
// normal halt path (shutdown handler, terminal restored, exit code 128 + the signal's number), and
// so does every other signal whose default action ends the process quietly (SIGUSR1, SIGUSR2,
// SIGALRM from outside, SIGIO, SIGPROF, SIGVTALRM, SIGPWR, the real-time signals) unless it was
// already handled or ignored when we started. Should the program not get there within a few
// seconds, or a second such signal come, the terminal is restored from the handler and the
// process ends at once.
//
// Crash signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP) and the resource
// limits (SIGXFSZ, SIGXCPU) restore the terminal from the handler and are raised again with the
// handler that was there before (the default, or a sanitizer's), so the crash is still reported
// and still dumps core. SIGKILL cannot be caught; SIGTTIN and SIGTTOU only stop. SIGTSTP (a job-control stop sent from outside)
// restores the terminal before the stop; SIGCONT asks for raw mode and a repaint again.
//
// A signal handler can reach nothing but static storage, so the terminal state to restore lives
// in one process-wide record here; only one HostSignals may exist at a time.

#include <termios.h>

#include <string_view>

namespace korv {

struct SignalEvents {
  bool resized = false;
  bool childEnded = false;
  bool continued = false;  // back from a job-control stop
};

class HostSignals {
 public:
  HostSignals();
  ~HostSignals();
  HostSignals(const HostSignals&) = delete;
  HostSignals& operator=(const HostSignals&) = delete;

  // The read end of the self-pipe: readable when a signal came.
  int fd() const;
  // Empties the pipe and says what came since the last call.
  SignalEvents drain();
  // A signal that ends the program through its halt path received (its number), or 0.
  int terminationRequested() const;
  // While a child program has the terminal, Ctrl-C and Ctrl-\ are its business.
  void ignoreKeyboardSignals(bool ignore);

  // The terminal to restore on a crash or a forced end: its descriptor and settings (fd -1
  // forgets it), and the bytes that leave it usable (attributes, cursor, mouse reporting).
  static void setRestore(int fd, const termios* settings);
  static void setLeaveBytes(std::string_view bytes);
  // Writes the leave bytes and puts the settings back; async-signal-safe.
  static void restoreNow();
};

}  // namespace korv
