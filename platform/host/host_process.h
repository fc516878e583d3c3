#pragma once
// Host programs started for the machine's child programs: fork and exec, with the outcome of
// the start as a DOS error (2 program not found, 3 directory not found, 5 not executable,
// 8 no memory or no process, 11 not a program) and the child's exit code (128 + the signal
// number when a signal ended it).
//
// The child gets the machine's current directory, the environment with the given variables
// set, default signal handling, and either our standard input and output or one end of a socket
// pair (a serial port's line, for file-transfer programs). The start is checked before we return:
// an exec that fails is reported through a close-on-exec pipe, so "not found" is a DOS error and
// never a child that exits with 127.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/programs.h"

namespace korv {

using EnvironmentChanges = std::vector<std::pair<std::string, std::string>>;

class HostChild {
 public:
  HostChild() = default;
  // A child still running when this ends is asked to stop, then killed, and reaped.
  ~HostChild();
  HostChild(const HostChild&) = delete;
  HostChild& operator=(const HostChild&) = delete;

  // Starts the command in `directory`; returns 0 or the DOS error of the start. With `withLine`,
  // the child's standard input and output are a socket whose other end is lineFd(). With an
  // `outputFd`, the child's standard output and error go there and its standard input is
  // /dev/null; a `fileSizeLimit` above 0 bounds every file it writes (RLIMIT_FSIZE). With
  // `captureErrors`, its standard error is a pipe whose reading end is errorFd() (non-blocking).
  [[nodiscard]] int start(const HostCommand& command, const std::string& directory,
                          const EnvironmentChanges& environment, bool withLine, int outputFd = -1,
                          uint64_t fileSizeLimit = 0, bool captureErrors = false);
  pid_t pid() const { return pid_; }
  int lineFd() const { return lineFd_; }
  // Once the child has ended: what was sent to it on the line that it never read. The child's end
  // of the socket stays open here too, so those bytes are not lost with the child: they came from
  // the remote after the child stopped reading, and are the caller's again.
  std::string unreadLineBytes();
  int errorFd() const { return errorFd_; }
  // True once the child has ended (never blocks); exitCode() then holds its code.
  bool finished();
  // Blocks until the child ends; returns its exit code.
  int wait();
  void terminate();  // SIGTERM
  void kill();       // SIGKILL
  int exitCode() const { return exitCode_; }

 private:
  void reaped(int status);
  pid_t pid_ = -1;
  int lineFd_ = -1;
  int peerFd_ = -1;  // the child's end of the line's socket
  int errorFd_ = -1;
  int exitCode_ = 0;
};

// Where a child's standard output and error are collected: an anonymous file, read back when the
// child has ended (so a talkative child never blocks on a full pipe).
class ChildOutput {
 public:
  ChildOutput();
  ~ChildOutput();
  ChildOutput(const ChildOutput&) = delete;
  ChildOutput& operator=(const ChildOutput&) = delete;
  int fd() const { return fd_; }
  // The last `maxBytes` bytes written to it.
  std::string tail(size_t maxBytes) const;

 private:
  int fd_ = -1;
};

// Runs a host command in a directory and waits for it, standard input, output and error
// inherited unless `options` collects the output (the simulated machine's way to run real
// programs; options.line is not supported here).
ProgramResult runHostCommand(const HostCommand& command, const std::string& directory,
                             const EnvironmentChanges& environment = {}, const RunOptions& options = {});

}  // namespace korv
