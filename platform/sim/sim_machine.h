#pragma once
// The simulated machine for tests: deterministic and fast.
//
// - Time is virtual: it starts at 0 (wall clock 1994-06-15 12:00:00, changeable) and moves only
//   when the program waits; idle() jumps to the next event (a tick, a scripted key, a scheduled
//   action or an event source's deadline), so a 35-second time-out takes microseconds.
// - Keys are scripted: typeKeys() queues keys for now, typeAt() for a later time. Once every
//   scripted key has been read and nothing more is scheduled, input has ended: a wait for a key
//   ends the program through halt(0), so a test can simply script keys and run the program.
// - The screen is video memory; tests read cells with screen().charAt/attrAt/rowText.
// - The speaker records tone events; the printer keeps its bytes.
// - Child programs are played by callbacks registered by DOS name (any case); every start is
//   recorded. With allowHostPrograms(true), names without a callback start real host programs
//   through the program map (for tests with real unzip, zip, the suite's own binaries).
// - Files are real, in the directory given (tests pass a fresh temporary directory).
// - A run limit (virtual time) stops a program that never waits for a key: idle() past the limit
//   throws ProgramHalt{kSimTimeLimit}.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace korv {

constexpr int kSimTimeLimit = -1;

// A temporary directory that is removed with everything in it when the object ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  void write(std::string_view name, std::string_view contents) const;
  std::string read(std::string_view name) const;  // empty when missing
  bool exists(std::string_view name) const;

 private:
  std::string path_;
};

class SimPrinter : public Printer {
 public:
  bool write(std::string_view bytes) override {
    if (offline) return false;
    output.append(bytes);
    return true;
  }
  void flush() override { ++jobs; }
  std::string output;
  int jobs = 0;
  bool offline = false;
};

struct SimProgramCall {
  std::string name;         // as the program asked for it
  std::string commandLine;
};

class SimMachine : public Machine {
 public:
  // A child program played by a test: gets the command line and the machine, returns the exit code.
  using ProgramFn = std::function<int(const std::string& commandLine, SimMachine& machine)>;

  explicit SimMachine(std::string directory, MachineConfig config = {});
  ~SimMachine() override;

  // Keys.
  void typeKeys(std::string_view text);  // one key per byte, available now
  void typeKey(Key key);                 // an extended key: Key{0, scan::kF1}
  void typeAt(uint64_t atMicros, Key key);
  void typeTextAt(uint64_t atMicros, std::string_view text);
  // Actions run when virtual time reaches `atMicros` (inside idle or poll).
  void at(uint64_t atMicros, std::function<void()> action);
  // Mouse.
  void setMouseAvailable(bool available) { mouse().setAvailable(available); }
  void moveMouse(int x, int y, int buttons) { mouse().update(MouseState{buttons, x, y}); }

  // Time.
  uint64_t nowMicros() const override { return now_; }
  // The wall clock runs from the date and time set, moved on by virtual time.
  void readWallClock(DosDate& date, DosTime& time) const override;
  void advance(uint64_t micros);  // moves time on and services everything due, as waiting would
  void setRunLimit(uint64_t micros) { runLimit_ = micros; }
  void setWallClock(DosDate date, DosTime time);
  DosDate wallDate() const { return date_; }
  DosTime wallTime() const { return time_; }

  // Programs.
  void onProgram(std::string_view dosName, ProgramFn fn);  // an empty fn takes the program away
  void allowHostPrograms(bool allow) { allowHostPrograms_ = allow; }
  // Where the suite's own binaries are: the program directory, and the program map's when host
  // programs are allowed.
  void setSuiteDirectory(std::string directory) { suiteDirectory_ = std::move(directory); }
  std::string programDirectory() const override { return suiteDirectory_; }
  const std::vector<SimProgramCall>& programCalls() const { return calls_; }
  // Inside a played program: a line it writes on its standard error, handed to the caller's
  // progress (RunOptions::progress) when the caller takes it; and the caller's line, if any.
  void reportProgress(std::string_view line) const {
    if (running_ && running_->progress) running_->progress(line);
  }
  ChildLine* programLine() const { return running_ ? running_->line : nullptr; }

  // Environment.
  void setEnvironment(const std::string& name, const std::string& value) { env_[name] = value; }
  std::string environment(const std::string& name) const override;
  // A callback registered for the name, a file of that name in the current directory, or (with
  // host programs allowed) an available entry of the program map.
  bool programAvailable(std::string_view name) const override;

  SimPrinter& printer() override { return printer_; }
  bool inputEnded() const override;
  // Text written by runtimeError and other fatal reports.
  const std::string& fatalReports() const { return fatal_; }

 protected:
  void waitUntil(uint64_t deadlineMicros, const std::vector<EventSource*>& sources) override;
  void pumpInput() override;
  void present(bool) override {}
  ProgramResult launch(std::string_view dosName, std::string_view commandLine,
                       const RunOptions& options) override;
  void reportFatal(const std::string& text) override { fatal_ += text; }
  bool sourceReady(const EventSource*) const override { return true; }

 private:
  struct TimedKey {
    uint64_t at;
    Key key;
  };
  struct TimedAction {
    uint64_t at;
    std::function<void()> action;
  };
  uint64_t nextScripted() const;
  void runDueActions();

  uint64_t now_ = 0;
  uint64_t runLimit_ = 24ull * 3600 * 1000000;  // a virtual day
  DosDate date_{1994, 6, 15, 3};
  DosTime time_{12, 0, 0, 0};
  std::vector<TimedKey> keys_;  // sorted by time
  size_t nextKey_ = 0;
  std::vector<TimedAction> actions_;
  std::map<std::string, ProgramFn> programs_;  // upper-case DOS names
  bool allowHostPrograms_ = false;
  std::string suiteDirectory_;
  std::vector<SimProgramCall> calls_;
  const RunOptions* running_ = nullptr;  // while a played program runs
  std::map<std::string, std::string> env_;
  SimPrinter printer_;
  std::string fatal_;

};

}  // namespace korv
