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

#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace korv {

class HostTerminal;  // the user's terminal (host_terminal.h)

class HostMachine : public Machine {
 public:
  // argc/argv of main(); the machine configuration is read from the working directory.
  HostMachine(int argc, char** argv);
  ~HostMachine() override;

  uint64_t nowMicros() const override;
  void readWallClock(DosDate& date, DosTime& time) const override;
  std::string environment(const std::string& name) const override;
  Printer& printer() override;
  bool inputEnded() const override;
  // Where the suite's binaries are (the directory of the running program).
  const std::string& selfDirectory() const { return selfDirectory_; }

 protected:
  void waitUntil(uint64_t deadlineMicros, const std::vector<EventSource*>& sources) override;
  void pumpInput() override;
  void present(bool waiting) override;
  ProgramResult launch(std::string_view dosName, std::string_view commandLine,
                       const RunOptions& options) override;
  void reportFatal(const std::string& text) override;
  bool sourceReady(const EventSource* source) const override;

 private:
  std::string selfDirectory_;
  std::unique_ptr<HostTerminal> terminal_;
  std::unique_ptr<Printer> printer_;
  std::vector<const EventSource*> ready_;
  uint64_t lastPresent_ = 0;
};

// The body of every program's main(): builds the host machine, runs the program, returns its exit
// code with the terminal restored.
int hostMain(int argc, char** argv, const std::function<int(Machine&)>& program);

}  // namespace korv
