#pragma once
// Starting child programs the DOS way: a program name and one command-line text, the DOS error of
// the start (0 started, 2 file not found, 5 access denied, 8 not enough memory) and the child's
// exit code.
//
// A name is resolved in this order:
//   1. a file of that name (any case) in the current directory, run as a host program;
//   2. the program map: the suite's own programs (KORVCFG.EXE, RINGBOOK.EXE, KORVQWK.EXE, ... are
//      the binaries beside the running one), the outside programs mapped to their Linux
//      counterparts (PKUNZIP.EXE to unzip, PKZIP.EXE to zip, SCRIBER.EXE to the user's editor, DSZ.COM
//      to lrzsz, PCKERMIT.EXE to gkermit), COMSPEC to the user's shell; the machine configuration can add or replace entries
//      ("program.NAME = host command line", the DOS command line appended);
//   3. otherwise DOS error 2.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

class MachineConfig;

struct ProgramResult {
  int dosError = 0;  // 0 when the program ran
  int exitCode = 0;  // the child's exit code (when dosError is 0)
};

// A child whose standard input and output carry a serial port's line (file-transfer programs).
// The serial layer implements it; the machine pumps it while the child runs.
class ChildLine {
 public:
  virtual ~ChildLine() = default;
  // Bytes the child wrote: to be sent on the line.
  virtual void fromChild(const uint8_t* data, size_t size) = 0;
  // Bytes received from the line for the child; returns how many were copied.
  virtual size_t toChild(uint8_t* data, size_t capacity) = 0;
  // How many bytes the line can take from the child now. The machine reads no more than that
  // from the child, so a slow line holds a fast sender back instead of buffering a whole file.
  virtual size_t fromChildRoom() const { return SIZE_MAX; }
  // After the child has ended: bytes toChild gave that the child never read, oldest first. They
  // came from the remote after the child stopped reading (a board's text after the transfer), so
  // the line puts them back in front of what it has still to deliver.
  virtual void unread(const uint8_t* data, size_t size) {
    (void)data;
    (void)size;
  }
  // True once the call is gone (the carrier dropped while the child ran). The machine then ends
  // the child: a transfer program on a line nobody is at waits out its time-outs and retries,
  // minutes of them, where the DOS programs watched the carrier and stopped at once.
  virtual bool dropped() { return false; }
};

struct RunOptions {
  ChildLine* line = nullptr;  // when set, the child's stdin/stdout carry this line
  // When set, the child's standard output and error are collected here (their last kOutputKept
  // bytes) instead of reaching the user's screen, and its standard input is empty.
  std::string* output = nullptr;
  // When above 0, no file the child writes may grow past this many bytes: a write beyond it stops
  // the child (it ends as killed by SIGXFSZ, exit code 153).
  uint64_t fileSizeLimit = 0;
  static constexpr size_t kOutputKept = 4096;
  // When set, what the child writes on its standard error (a transfer program's progress) comes
  // here line by line while it runs, instead of going to the user's terminal. A child on a line
  // with its progress taken this way needs no terminal: the screen stays the program's and goes
  // on being drawn, so the caller can show the progress on it.
  std::function<void(std::string_view line)> progress;
};

// Cuts a child's standard error into the lines to show. Programs that report progress rewrite one
// line with carriage returns, so a CR ends a line as a LF does; empty lines are dropped, and a
// line is cut at kMaxLine bytes so a child that never ends a line cannot grow it without bound.
class ProgressLines {
 public:
  static constexpr size_t kMaxLine = 200;
  void feed(std::string_view bytes, const std::function<void(std::string_view)>& emit);
  // What is left when the child's standard error closes.
  void finish(const std::function<void(std::string_view)>& emit);

 private:
  std::string line_;
};

// What to start on the host for a DOS program name and command line.
struct HostCommand {
  std::vector<std::string> argv;  // argv[0] is the host program (a path, or a name looked up in PATH)
  std::string directory;          // where it runs; empty for the machine's current directory
};

// Splits a DOS command line into words (blanks separate; double quotes group).
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The program map. `selfDirectory` is where the suite's binaries are; `environment` gives variables.
class ProgramMap {
 public:
  ProgramMap(const MachineConfig& config, std::string selfDirectory,
             std::function<std::string(const std::string&)> environment);

  // How DOS file names on a command line become host paths (the machine's file resolver). Without
  // it, names are passed on as they stand.
  struct Paths {
    std::function<std::string(std::string_view)> resolve;                // a DOS name to a host path
    std::function<std::vector<std::string>(std::string_view)> expand;  // a wildcard mask to host paths
  };
  void setPaths(Paths paths) { paths_ = std::move(paths); }
  // The host command for a DOS program name, or nothing when the map has no entry for it.
  std::optional<HostCommand> translate(std::string_view dosName, std::string_view commandLine) const;
  // True when the map can start this name on this machine (its host program is present).
  bool available(std::string_view dosName) const;
  // The words after the host program, whichever host program stands for the DOS name (the map's,
  // a configured one, or a program file in the current directory): the editor SCRIBER.EXE is a
  // Linux editor in every case, so its DOS switches ("/QWK") are left out and its file names
  // become host paths (the file the caller wrote, whatever the case of the name); every other
  // program gets the DOS command line's words as they stand.
  std::vector<std::string> argumentsFor(std::string_view dosName, std::string_view commandLine) const;

 private:
  const MachineConfig& config_;
  std::string selfDirectory_;
  std::function<std::string(const std::string&)> environment_;
  Paths paths_;

  std::string hostPath(std::string_view dosName) const;
  std::optional<HostCommand> builtIn(const std::string& name, std::string_view commandLine) const;
};

// Finds a program in PATH (or checks a path); empty when it is not there or not executable.
std::string findExecutable(std::string_view name);

}  // namespace korv
