#pragma once
// The machine: the PC that the DOS programs were written for, built for Linux. A program receives
// one Machine& at start-up and reaches everything through it: screen, keyboard, mouse, timer,
// speaker, printer, random numbers, files, child programs, ports and interrupts.
//
// Two machines implement it: HostMachine (the user's terminal, real time, real files, processes,
// serial devices and sockets) and SimMachine (deterministic, for tests: virtual time that moves
// only when the program waits, scripted keys, readable screen, recorded speaker, child programs
// played by callbacks).
//
// Waiting. DOS programs waited by spinning on a counter. Here every loop that waits (for a key, for
// a tick count, for a received byte, for a child) calls idle() on each pass: the host blocks on its
// event sources until the next tick or input, so an idle program uses no CPU; the sim machine jumps
// virtual time to the next event. Loops that are busy but want to see ticks, keys and line bytes
// (the terminal's main loop while data flows) call poll(), which is cheap when called often.
//
// Ending. halt() runs the shutdown handler (the program's ExitProc) once and throws ProgramHalt,
// which the program's main() catches to return the exit code; destructors then restore the
// user's terminal. runtimeError() is the path for unchecked file errors: a report, then halt with
// the error number as exit code.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bus.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/machine_config.h"
#include "platform/mouse.h"
#include "platform/printer.h"
#include "platform/programs.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "platform/timer.h"

namespace korv {

// Thrown by Machine::halt; caught by each program's main().
struct ProgramHalt {
  int exitCode = 0;
};

// Something the machine waits on besides ticks and keys: a serial line backend, a socket.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Host: a file descriptor to wait on (-1 for none) and the poll() events wanted.
  virtual int waitFd() const { return -1; }
  virtual short waitEvents() const { return 1; /* POLLIN */ }
  // Machine time (microseconds) of this source's next timed event, or UINT64_MAX for none.
  virtual uint64_t nextDeadline() const { return UINT64_MAX; }
  // Called at every poll and idle step: move bytes, raise interrupts. `fdReady` is true when the
  // host reported the descriptor ready. Must be cheap when there is nothing to do.
  virtual void service(uint64_t nowMicros, bool fdReady) = 0;
};

class Machine {
 public:
  virtual ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Screen& screen() { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  Mouse& mouse() { return mouse_; }
  Timer& timer() { return timer_; }
  Speaker& speaker() { return speaker_; }
  virtual Printer& printer() = 0;
  Random& random() { return random_; }
  Bus& bus() { return bus_; }
  DosFiles& files() { return files_; }
  const DosFiles& files() const { return files_; }
  const MachineConfig& config() const { return config_; }

  // Machine time in microseconds since start (monotonic; virtual on the sim machine).
  virtual uint64_t nowMicros() const = 0;
  // The wall clock (DOS date and time); the Timer keeps a copy refreshed at each tick.
  virtual void readWallClock(DosDate& date, DosTime& time) const = 0;
  // Seeds the random generator from the clock.
  void randomize();

  // One wait step: blocks until the next tick, key, mouse event or event-source deadline, then
  // services everything that is due.
  void idle() { idleUntil(UINT64_MAX); }
  // The same, but wakes by `deadlineMicros` at the latest (for delays).
  void idleUntil(uint64_t deadlineMicros);
  // Services what is ready without blocking; cheap when called often.
  void poll();

  void addEventSource(EventSource* source);
  void removeEventSource(EventSource* source);

  // Child programs (see programs.h). The screen is handed over and redrawn afterwards.
  ProgramResult runProgram(std::string_view name, std::string_view commandLine,
                           const RunOptions& options = {});
  // Whether runProgram could start this name: a file of that name in the current directory, or an
  // entry of the program map whose host program is present. This is what the DOS programs' test
  // for a program file (SCRIBER.EXE, KORVQWK.EXE) means here.
  virtual bool programAvailable(std::string_view name) const = 0;
  // The DOS environment (COMSPEC, PROMPT, ...).
  virtual std::string environment(const std::string& name) const = 0;
  // The directory the running program's binary is in, where the suite's binaries and its data
  // files sit in the build tree (the host's binary; on the sim whatever the test set); empty when
  // unknown.
  virtual std::string programDirectory() const = 0;
  // The command-line arguments the program was started with (without the program name).
  const std::vector<std::string>& arguments() const { return arguments_; }
  void setArguments(std::vector<std::string> args) { arguments_ = std::move(args); }

  // The program's shutdown handler, run once at every end (normal, halt, runtime error, signal).
  void setShutdownHandler(std::function<void()> handler) { shutdownHandler_ = std::move(handler); }
  void runShutdownHandler();
  [[noreturn]] void halt(int exitCode);
  // An unchecked file error: "Runtime error N" with what failed, then halt(N).
  [[noreturn]] void runtimeError(int errorNumber, std::string_view what);

  // Whether keyboard input has ended for good (standard input at its end, or the sim's script
  // used up). A wait for a key then ends the program through halt(0) instead of hanging.
  virtual bool inputEnded() const = 0;

  // Devices the machine owns (the UARTs), mapped on the bus by whoever creates them.
  void adoptDevice(std::unique_ptr<IoDevice> device) { devices_.push_back(std::move(device)); }
  // Unmaps and destroys a device the machine owns (a UART whose line is being replaced).
  void destroyDevice(IoDevice* device);
  // Objects whose lifetime is the machine's (line backends and the like).
  void adoptObject(std::shared_ptr<void> object) { objects_.push_back(std::move(object)); }

 protected:
  Machine(MachineConfig config, std::string currentDirectory);

  // Blocks until `deadlineMicros` or until input or a source's descriptor is ready (host); sim:
  // moves virtual time to the deadline or the next scripted event, whichever comes first.
  virtual void waitUntil(uint64_t deadlineMicros, const std::vector<EventSource*>& sources) = 0;
  // Delivers keys and mouse events that have arrived, without blocking.
  virtual void pumpInput() = 0;
  // Shows video memory to the user (host); `waiting` is true when called from idle().
  virtual void present(bool waiting) = 0;
  // Starts a resolved program and waits for it.
  virtual ProgramResult launch(std::string_view dosName, std::string_view commandLine,
                               const RunOptions& options) = 0;
  // Host: writes a fatal report where the user sees it (after the screen is handed back).
  virtual void reportFatal(const std::string& text) = 0;
  // Whether a source was reported ready by the last waitUntil.
  virtual bool sourceReady(const EventSource* source) const = 0;

  MachineConfig config_;

 private:
  void serviceAll(uint64_t now);

  Screen screen_;
  Keyboard keyboard_;
  Mouse mouse_;
  Timer timer_;
  Speaker speaker_;
  Random random_;
  Bus bus_;
  DosFiles files_;
  std::vector<EventSource*> sources_;
  std::vector<std::unique_ptr<IoDevice>> devices_;
  std::vector<std::shared_ptr<void>> objects_;
  std::vector<std::string> arguments_;
  std::function<void()> shutdownHandler_;
  bool shutdownRun_ = false;
};

// A program's shutdown handler for as long as this object lives. The handler reaches into the
// program object that holds the registration, so it is taken away again when that object goes:
// the machine runs the handler once more after the program's body has returned, and by then the
// program may be gone.
class ShutdownRegistration {
 public:
  ShutdownRegistration(Machine& machine, std::function<void()> handler) : machine_(machine) {
    machine_.setShutdownHandler(std::move(handler));
  }
  ~ShutdownRegistration() { machine_.setShutdownHandler({}); }
  ShutdownRegistration(const ShutdownRegistration&) = delete;
  ShutdownRegistration& operator=(const ShutdownRegistration&) = delete;

 private:
  Machine& machine_;
};

// Runs a program's body on a machine and turns a halt into the exit code.
int runGuarded(Machine& machine, const std::function<int()>& body);

}  // namespace korv
