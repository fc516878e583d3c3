/*
 * Sends print jobs either to a spooler process or to a file. The constructor chooses the route
 * once: a non-empty spooler_ means a process, an empty one the file. With a spooler, the first
 * write() of a job starts it through startJob(), later writes go down the same pipe, and flush()
 * closes the pipe and waits for the process. With the file, each write() opens, appends and closes
 * by itself, so flush() has nothing to end.
 */
#include "platform/host/host_printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/dos_files.h"
#include "platform/machine_config.h"
#include "platform/programs.h"

extern char** environ;

namespace korv {

HostPrinter::HostPrinter(const MachineConfig& config, const DosFiles& files)
    : fileName_(config.get("printer.file", "PRN.TXT")), files_(files) {
  // Only the comparison uses lower case; the command is split from the value as written, so "lp -d
  // Laser" keeps its capital while "FILE" still selects the file. An empty value selects the file
  // too.
  if (config.has("printer")) {
    std::string value = config.get("printer");
    std::string lowered;
    for (char c : value) lowered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lowered != "file" && lowered != "none" && lowered != "off" && !lowered.empty()) {
      spooler_ = splitCommandLine(value);
    }
  } else if (!findExecutable("lpr").empty()) {
    spooler_ = {"lpr"};
  }
  if (fileName_.empty()) fileName_ = "PRN.TXT";
}

HostPrinter::~HostPrinter() { flush(); }

bool HostPrinter::startJob() {
  std::string program = findExecutable(spooler_.front());
  if (program.empty()) return false;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on descriptor 0 loses close-on-exec, while both original ends close at exec. A
  // writing end left open in the spooler would keep it from ever seeing the end of its input.
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  // The spooler's chatter would land in the middle of the program's screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigfillset(&defaults);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> args = spooler_;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(fds[0]);
  if (error != 0) {
    ::close(fds[1]);
    return false;
  }
  pid_ = pid;
  pipeFd_ = fds[1];
  return true;
}

bool HostPrinter::write(std::string_view bytes) {
  if (spooler_.empty()) {
    int fd = ::open(files_.resolve(fileName_).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    while (!bytes.empty() && ok) {
      ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) bytes.remove_prefix(static_cast<size_t>(n));
    }
    return ::close(fd) == 0 && ok;
  }
  if (pipeFd_ < 0 && !startJob()) return false;
  while (!bytes.empty()) {
    ssize_t n = ::write(pipeFd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // the spooler stopped reading (SIGPIPE is ignored: EPIPE)
      // Ends the broken job, so that the next write() starts a new spooler.
      flush();
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void HostPrinter::flush() {
  if (pipeFd_ >= 0) {
    ::close(pipeFd_);
    pipeFd_ = -1;
  }
  // Waiting comes after the close: a spooler that reads to the end of its input would otherwise
  // never exit.
  if (pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
}

}  // namespace korv
