/*
 * Starts a host program, follows it to its end and gathers what it leaves behind.
 * HostChild::start() checks the command, prepares arguments, environment and descriptors, forks,
 * and then waits on a report pipe to learn whether the exec worked. From there pid_ holds the
 * state: above 0 the child has not been reaped, and finished() or wait() sets it back to -1
 * through reaped(). runHostCommand() joins these steps into one blocking call, with ChildOutput as
 * the place where the output collects.
 */
#include "platform/host/host_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <ctime>

extern char** environ;

namespace korv {
namespace {

int dosErrorOf(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: case ENAMETOOLONG: case ELOOP: return 2;
    case ENOEXEC: return 11;
    case ENOMEM: case E2BIG: case EAGAIN: return 8;
    default: return 5;  // EACCES, EPERM, ETXTBSY, EISDIR, ...
  }
}

// What the child reports through the pipe when it cannot start: which step failed and errno.
struct StartFailure {
  int directory;  // 1 when changing into the directory failed
  int error;
};

// Inherited entries whose name is being changed are dropped first, then the changes are appended,
// so a name does not appear twice with an old and a new value. The '=' is part of the match:
// changing PATH leaves PATHS=x alone.
std::vector<std::string> environmentWith(const EnvironmentChanges& changes) {
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : changes) {
      if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=') replaced = true;
    }
    if (!replaced) out.emplace_back(text);
  }
  for (const auto& [name, value] : changes) out.push_back(name + "=" + value);
  return out;
}

// The result points into the strings themselves, so the vector must outlive it and must not be
// altered meanwhile. The null at the end is what execve() requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

HostChild::~HostChild() {
  if (errorFd_ >= 0) ::close(errorFd_);
  if (peerFd_ >= 0) ::close(peerFd_);
  if (pid_ <= 0) {
    if (lineFd_ >= 0) ::close(lineFd_);
    return;
  }
  terminate();
  // Up to 200 pauses of 10 ms give the child about two seconds to act on SIGTERM before SIGKILL.
  for (int i = 0; i < 200 && !finished(); ++i) {
    timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  if (lineFd_ >= 0) ::close(lineFd_);
}

int HostChild::start(const HostCommand& command, const std::string& directory,
                     const EnvironmentChanges& environment, bool withLine, int outputFd,
                     uint64_t fileSizeLimit, bool captureErrors) {
  if (command.argv.empty()) return 2;
  std::string program = command.argv.front();
  if (program.find('/') == std::string::npos) {
    program = findExecutable(program);
    if (program.empty()) return 2;
  } else {
    struct stat st{};
    if (::stat(program.c_str(), &st) != 0) return 2;
    if (!S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0) return 5;
  }
  if (!directory.empty()) {
    struct stat st{};
    if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 3;
  }

  // Everything the child needs is made here: after fork it may only make async-signal-safe calls.
  std::vector<std::string> args = command.argv;
  std::vector<char*> argv = pointers(args);
  std::vector<std::string> env = environmentWith(environment);
  std::vector<char*> envp = pointers(env);

  int sockets[2] = {-1, -1};
  if (withLine && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return 8;
  int errors[2] = {-1, -1};
  auto closeBoth = [](int (&fds)[2]) {
    for (int& fd : fds) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  };
  if (captureErrors && ::pipe2(errors, O_CLOEXEC) != 0) {
    closeBoth(sockets);
    return 8;
  }
  int report[2];
  // Both ends are close-on-exec: an exec that succeeds closes the child's writing end without a
  // byte written, and one that fails leaves it open to carry a StartFailure.
  if (::pipe2(report, O_CLOEXEC) != 0) {
    closeBoth(sockets);
    closeBoth(errors);
    return 8;
  }

  pid_t pid = ::fork();
  if (pid == 0) {
    sigset_t all;
    ::sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    // Ignored signals stay ignored across exec, and so does the blocked mask cleared above;
    // without this the program would inherit ours.
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
    }
    StartFailure failure{0, 0};
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) {
      failure = {1, errno};
    } else {
      if (withLine) {
        ::dup2(sockets[1], 0);
        ::dup2(sockets[1], 1);
      }
      if (outputFd >= 0) {
        int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (empty >= 0) ::dup2(empty, 0);
        ::dup2(outputFd, 1);
        ::dup2(outputFd, 2);
      }
      if (fileSizeLimit > 0) {
        rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      // Comes after the outputFd copies, so when both are asked for, standard error goes to the
      // pipe and only standard output to outputFd.
      if (captureErrors) ::dup2(errors[1], 2);
      ::execve(program.c_str(), argv.data(), envp.data());
      failure = {0, errno};
    }
    ssize_t ignored = ::write(report[1], &failure, sizeof failure);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  // The child's end is kept (unreadLineBytes); it is closed with this object.
  if (withLine) peerFd_ = sockets[1];
  if (captureErrors) ::close(errors[1]);
  // Marked as closed, so that closeBoth() on the failure paths below does not close the same
  // number twice.
  errors[1] = -1;
  if (pid < 0) {
    ::close(report[0]);
    if (withLine) ::close(sockets[0]);
    closeBoth(errors);
    return 8;
  }
  StartFailure failure{0, 0};
  ssize_t got;
  // Blocks until the child has either executed the program (end of file, got is 0) or reported a
  // failure. Our own copy of the writing end had to be closed first, or the end of file would
  // never come.
  do {
    got = ::read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  pid_ = pid;
  // The child that could not start exits by itself; wait() reaps it here, so no zombie remains and
  // pid_ is -1 again.
  if (got == static_cast<ssize_t>(sizeof failure)) {
    wait();
    if (withLine) ::close(sockets[0]);
    closeBoth(errors);
    return failure.directory ? 3 : dosErrorOf(failure.error);
  }
  if (captureErrors) {
    errorFd_ = errors[0];
    ::fcntl(errorFd_, F_SETFL, ::fcntl(errorFd_, F_GETFL) | O_NONBLOCK);
  }
  if (withLine) {
    lineFd_ = sockets[0];
    ::fcntl(lineFd_, F_SETFL, ::fcntl(lineFd_, F_GETFL) | O_NONBLOCK);
  }
  return 0;
}

std::string HostChild::unreadLineBytes() {
  std::string unread;
  // While the child has not been reaped, the waiting bytes are still its own to read, so nothing
  // is taken from it.
  if (peerFd_ < 0 || pid_ > 0) return unread;
  char buffer[4096];
  for (;;) {
    // MSG_DONTWAIT rather than O_NONBLOCK: the flag would be the child's too while it ran.
    ssize_t n = ::recv(peerFd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      unread.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return unread;
}

void HostChild::reaped(int status) {
  if (WIFEXITED(status)) {
    exitCode_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // A child ended by SIGTERM (15) gives 143, one ended by SIGKILL (9) gives 137.
    exitCode_ = (128 + WTERMSIG(status)) & 0xFF;
  }
  // Once reaped, the number may be given to another process; -1 keeps terminate() and kill() from
  // signalling that one.
  pid_ = -1;
}

bool HostChild::finished() {
  if (pid_ <= 0) return true;
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    reaped(status);
    return true;
  }
  if (r < 0 && errno == ECHILD) {  // reaped elsewhere: the code is lost
    pid_ = -1;
    return true;
  }
  return false;
}

int HostChild::wait() {
  while (pid_ > 0) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, 0);
    if (r == pid_) {
      reaped(status);
    } else if (r < 0 && errno != EINTR) {
      // No status can be had, so exitCode_ keeps its earlier value, and the loop ends.
      pid_ = -1;
    }
  }
  return exitCode_;
}

void HostChild::terminate() {
  if (pid_ > 0) ::kill(pid_, SIGTERM);
}

void HostChild::kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

ChildOutput::ChildOutput() : fd_(::memfd_create("korv-child-output", MFD_CLOEXEC)) {}

ChildOutput::~ChildOutput() {
  if (fd_ >= 0) ::close(fd_);
}

std::string ChildOutput::tail(size_t maxBytes) const {
  if (fd_ < 0) return {};
  off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end <= 0) return {};
  // With 10000 bytes written and maxBytes 4096, reading starts at 5904; a shorter output is read
  // from 0.
  off_t from = end > static_cast<off_t>(maxBytes) ? end - static_cast<off_t>(maxBytes) : 0;
  std::string text(static_cast<size_t>(end - from), '\0');
  ssize_t got = ::pread(fd_, text.data(), text.size(), from);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

ProgramResult runHostCommand(const HostCommand& command, const std::string& directory,
                             const EnvironmentChanges& environment, const RunOptions& options) {
  HostChild child;
  std::optional<ChildOutput> output;
  if (options.output) output.emplace();
  // A directory named by the command itself goes before the caller's.
  std::string where = command.directory.empty() ? directory : command.directory;
  int error = child.start(command, where, environment, false, output ? output->fd() : -1, options.fileSizeLimit);
  // A failed start returns its DOS error with exit code 0 and leaves *options.output untouched.
  if (error != 0) return ProgramResult{error, 0};
  ProgramResult result{0, child.wait()};
  if (output) *options.output = output->tail(RunOptions::kOutputKept);
  return result;
}

}  // namespace korv
