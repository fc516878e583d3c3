#pragma once
// The real machine: the user's terminal as the 80x25 colour screen, keyboard and mouse; real time;
// the files of the working directory; real child processes; serial lines from the machine
// configuration.
//
// The terminal is put into raw mode when the machine starts and restored on every way out: the
// destructor, halt, a fatal error, SIGINT/SIGTERM/SIGHUP and crash signals. When standard input
// and output are not terminals the programs still run: keys come from standard input, rows that
// scroll off the top are written to standard output as text lines, and the final screen is
// written when the program ends.
//
// Machine configuration read here: "screen" (host_window.h), "mouse" (on by default; off leaves the
// terminal's own selection and paste alone), "printer" and "printer.file" (host_printer.h),
// "program.NAME" (programs.cpp), "speaker" (host_sound.h).
// The environment children get, and that environment() answers: COMSPEC (default
// "C:\COMMAND.COM", which the program map turns into the user's shell) and PROMPT (default "$p$g")
// are always set; other names are the process's own variables.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_options.h"
#include "platform/machine.h"

namespace korv {

class HostTerminal;  // the user's terminal (host_terminal.h)
class HostWindow;    // or a window of its own (host_window.h)
class HostSignals;
class HostPipeline;
class ProgramMap;
class HostChild;

// The descriptors the machine uses as keyboard and screen (tests and benchmarks pass pipes).
struct HostIo {
  int inFd = 0;
  int outFd = 1;
};

class HostMachine : public Machine {
 public:
  // argc/argv of main(); the machine configuration is read from the working directory.
  HostMachine(int argc, char** argv, HostIo io = {});
  ~HostMachine() override;

  uint64_t nowMicros() const override;
  void readWallClock(DosDate& date, DosTime& time) const override;
  std::string environment(const std::string& name) const override;
  bool programAvailable(std::string_view name) const override;
  Printer& printer() override;
  bool inputEnded() const override;
  // Where the suite's binaries are (the directory of the running program).
  std::string programDirectory() const override { return selfDirectory_; }
  // True when the user's terminal is the screen (false in a pipeline).
  bool terminalMode() const { return terminal_ != nullptr; }
  // The end of the run: the final screen left readable (terminal) or written out (pipeline), the
  // terminal restored. The destructor calls it too; only the first call does anything.
  void finish();

 protected:
  void waitUntil(uint64_t deadlineMicros, const std::vector<EventSource*>& sources) override;
  void pumpInput() override;
  void present(bool waiting) override;
  ProgramResult launch(std::string_view dosName, std::string_view commandLine,
                       const RunOptions& options) override;
  void reportFatal(const std::string& text) override;
  bool sourceReady(const EventSource* source) const override;

 private:
  friend int hostMain(int argc, char** argv, const ProgramInfo& info, const std::function<int(Machine&)>& program);

  // One readiness check of every descriptor (blocking until `deadlineMicros` at most).
  void waitForEvents(uint64_t deadlineMicros, const std::vector<EventSource*>& sources);
  void handleSignals();
  void deliverInput(uint64_t now);
  void beep();
  ProgramResult runChild(const HostCommand& command, const std::string& directory, const RunOptions& options);
  void pumpLine(HostChild& child, ChildLine& line, bool final);

  std::string selfDirectory_;
  uint64_t startMicros_ = 0;
  std::unique_ptr<HostSignals> signals_;
  std::unique_ptr<HostTerminal> terminal_;
  std::unique_ptr<HostWindow> window_;
  std::unique_ptr<HostPipeline> pipeline_;
  std::unique_ptr<Printer> printer_;
  std::unique_ptr<ProgramMap> programs_;
  std::vector<const EventSource*> ready_;
  bool freshWait_ = false;  // ready_ and the input were just checked by waitUntil
  bool inputReady_ = false;
  bool signalReady_ = false;
  uint64_t lastPresent_ = 0;
  uint64_t lastBell_ = 0;
  bool bellSounded_ = false;
  MouseState mouseState_{};
  // While a child program runs: its line socket to wait on, and what is waiting to go to it.
  bool childRunning_ = false;
  int childFd_ = -1;
  short childEvents_ = 0;
  int childErrorFd_ = -1;         // its standard error, when the caller takes the progress
  bool childKeepsScreen_ = false;  // the screen stays ours while it runs (a transfer program)
  std::string toChild_;
  bool lineEnded_ = false;  // the child closed its end of the line
  bool readyValid_ = false;  // ready_ holds the result of the wait just before this service step
  bool finished_ = false;
};

// The body of every program's main(): opens /dev/null on closed standard descriptors, answers
// --help and --version (host_options.h), otherwise builds the host machine, runs the program and
// returns its exit code with the terminal restored.
int hostMain(int argc, char** argv, const ProgramInfo& info, const std::function<int(Machine&)>& program);

}  // namespace korv
