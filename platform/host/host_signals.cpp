#include "platform/host/host_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace korv {
namespace {

// The one record the handlers can reach (see the header).
struct SignalState {
  int pipeRead = -1, pipeWrite = -1;
  int ttyFd = -1;
  termios settings{};
  char leave[512] = {};
  volatile sig_atomic_t leaveLength = 0;
  volatile sig_atomic_t termination = 0;
};
constinit SignalState state;

// Where the crash handler runs when the program's own stack is used up (a runaway recursion):
// without it the kernel could not call the handler, and the terminal would stay raw.
constexpr size_t kCrashStackBytes = 64 * 1024;
alignas(16) char crashStack[kCrashStackBytes];
bool crashStackInstalled = false;

constexpr unsigned kForcedEndSeconds = 5;
constexpr const char kDefaultLeave[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[?7h\r\n";

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
// The other signals whose default action ends the process without a core dump: they end the
// program the same orderly way (the real-time signals are added at run time, their range being
// the C library's). Only where nobody before us chose what they do: a profiler's SIGPROF, a
// parent's ignored SIGUSR1 stay as they were.
constexpr int kLesserEndSignals[] = {SIGUSR1, SIGUSR2, SIGIO, SIGPROF, SIGVTALRM, SIGPWR, SIGSTKFLT};
// Faults, and the resource limits (a file grown past `ulimit -f`, CPU time past `ulimit -t`):
// these keep their default end, core dump included, once the terminal is restored.
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP, SIGXFSZ, SIGXCPU};
constexpr int kEventSignals[] = {SIGWINCH, SIGCHLD, SIGCONT};

struct Saved {
  int signal;
  struct sigaction action;
};
Saved saved[NSIG];
int savedCount = 0;

void notify(char code) {
  int saveErrno = errno;
  if (state.pipeWrite >= 0) {
    ssize_t ignored = ::write(state.pipeWrite, &code, 1);
    (void)ignored;
  }
  errno = saveErrno;
}

const struct sigaction* previousAction(int sig) {
  for (int i = 0; i < savedCount; ++i) {
    if (saved[i].signal == sig) return &saved[i].action;
  }
  return nullptr;
}

void onTermination(int sig) {
  if (state.termination != 0) {  // asked twice: the program did not end by itself
    HostSignals::restoreNow();
    ::_exit(128 + sig);
  }
  state.termination = sig;
  notify('T');
  ::alarm(kForcedEndSeconds);
}

void onAlarm(int sig) {
  // Not our forced-end timer (no end was asked for): an alarm from outside, which ends the
  // program as its default action would.
  if (state.termination == 0) {
    onTermination(sig);
    return;
  }
  HostSignals::restoreNow();
  ::_exit(128 + state.termination);
}

void onEvent(int sig) { notify(sig == SIGWINCH ? 'W' : sig == SIGCHLD ? 'C' : 'O'); }

void onCrash(int sig) {
  HostSignals::restoreNow();
  if (const struct sigaction* previous = previousAction(sig)) {
    ::sigaction(sig, previous, nullptr);
  } else {
    ::signal(sig, SIG_DFL);
  }
  ::raise(sig);  // delivered when this handler returns (or at once to the previous one)
}

void onStop(int) {
  HostSignals::restoreNow();
  ::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  // Continued: the main loop puts the terminal back into raw mode and repaints.
  struct sigaction again{};
  again.sa_handler = onStop;
  ::sigemptyset(&again.sa_mask);
  again.sa_flags = SA_RESTART;
  ::sigaction(SIGTSTP, &again, nullptr);
  notify('O');
}

void install(int sig, void (*handler)(int), int flags = SA_RESTART) {
  struct sigaction action{};
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  Saved& slot = saved[savedCount++];
  slot.signal = sig;
  ::sigaction(sig, &action, &slot.action);
}

// As install(), but only over the default action.
void installOverDefault(int sig, void (*handler)(int)) {
  struct sigaction current{};
  if (::sigaction(sig, nullptr, &current) != 0) return;
  bool siginfo = (current.sa_flags & SA_SIGINFO) != 0;
  if (!siginfo && current.sa_handler == SIG_DFL) install(sig, handler);
}

}  // namespace

HostSignals::HostSignals() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    state.pipeRead = fds[0];
    state.pipeWrite = fds[1];
  }
  state.termination = 0;
  savedCount = 0;
  // Only when nobody (a sanitizer) has set one up already.
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ours{};
    ours.ss_sp = crashStack;
    ours.ss_size = sizeof crashStack;
    crashStackInstalled = ::sigaltstack(&ours, nullptr) == 0;
  }
  for (int sig : kTerminationSignals) install(sig, onTermination);
  for (int sig : kCrashSignals) install(sig, onCrash, SA_RESTART | SA_ONSTACK);
  for (int sig : kEventSignals) install(sig, onEvent, SA_RESTART | (sig == SIGCHLD ? SA_NOCLDSTOP : 0));
  install(SIGTSTP, onStop);
  install(SIGALRM, onAlarm);
  install(SIGPIPE, SIG_IGN);  // a closed socket or spooler pipe is an error result, not an end
  install(SIGQUIT, onTermination);
  for (int sig : kLesserEndSignals) installOverDefault(sig, onTermination);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) installOverDefault(sig, onTermination);
}

HostSignals::~HostSignals() {
  ::alarm(0);
  for (int i = savedCount - 1; i >= 0; --i) ::sigaction(saved[i].signal, &saved[i].action, nullptr);
  savedCount = 0;
  if (crashStackInstalled) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    crashStackInstalled = false;
  }
  ::close(state.pipeRead);
  ::close(state.pipeWrite);
  state.pipeRead = state.pipeWrite = -1;
  state.termination = 0;
}

int HostSignals::fd() const { return state.pipeRead; }

SignalEvents HostSignals::drain() {
  SignalEvents events;
  char codes[64];
  ssize_t n;
  while ((n = ::read(state.pipeRead, codes, sizeof codes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (codes[i] == 'W') events.resized = true;
      if (codes[i] == 'C') events.childEnded = true;
      if (codes[i] == 'O') events.continued = true;
    }
  }
  return events;
}

int HostSignals::terminationRequested() const { return state.termination; }

void HostSignals::ignoreKeyboardSignals(bool ignore) {
  for (int sig : {SIGINT, SIGQUIT}) {
    struct sigaction action{};
    action.sa_handler = ignore ? SIG_IGN : onTermination;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(sig, &action, nullptr);
  }
}

void HostSignals::setRestore(int fd, const termios* settings) {
  state.ttyFd = -1;  // not used by a handler while it changes
  if (settings) state.settings = *settings;
  state.ttyFd = fd;
}

void HostSignals::setLeaveBytes(std::string_view bytes) {
  state.leaveLength = 0;
  size_t n = bytes.size() < sizeof state.leave ? bytes.size() : sizeof state.leave;
  std::memcpy(state.leave, bytes.data(), n);
  state.leaveLength = static_cast<sig_atomic_t>(n);
}

void HostSignals::restoreNow() {
  int fd = state.ttyFd;
  if (fd < 0) return;
  const char* bytes = state.leaveLength > 0 ? state.leave : kDefaultLeave;
  size_t length = state.leaveLength > 0 ? static_cast<size_t>(state.leaveLength) : sizeof kDefaultLeave - 1;
  while (length > 0) {
    ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  ::tcsetattr(fd, TCSANOW, &state.settings);
  state.ttyFd = -1;  // once
}

}  // namespace korv
