/*
 * Holds what all machines share: the service cycle, the lists of devices and event sources, and
 * the way a program ends. poll() and idleUntil() both take input first and then run serviceAll(),
 * which advances the timer, services the sources and has the bus deliver last. idleUntil()
 * presents the screen before it blocks, poll() after its work. halt() leaves by an exception that
 * runGuarded() turns into an exit code.
 */
#include "platform/machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace korv {

Machine::Machine(MachineConfig config, std::string currentDirectory)
    : config_(std::move(config)),
      keyboard_(*this),
      timer_(*this),
      files_(config_, std::move(currentDirectory)) {
  // nowMicros() is pure virtual here, so this clock must not be called until the derived machine
  // is constructed.
  speaker_.clock = [this] { return nowMicros(); };
  screen_.setIceColours(iceColoursWanted(config_));
}

Machine::~Machine() = default;

void Machine::randomize() {
  DosDate date;
  DosTime time;
  readWallClock(date, time);
  auto wall = static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
  // The last term is the hundredths since the full hour: 2 minutes 3.04 seconds gives 4 + 100 *
  // 123 = 12304.
  random_.seed(wall ^ static_cast<uint32_t>(nowMicros()) ^
               static_cast<uint32_t>(time.hundredths + 100 * (time.second + 60 * time.minute)));
}

void Machine::serviceAll(uint64_t now) {
  timer_.advance(now);
  // A source may remove itself while being serviced (a line that hangs up), so walk a copy.
  if (!sources_.empty()) {
    std::vector<EventSource*> sources = sources_;
    for (EventSource* source : sources) {
      // Looks in the live list, so a source that an earlier one removed is not called through a
      // stale pointer.
      if (std::find(sources_.begin(), sources_.end(), source) != sources_.end())
        source->service(now, sourceReady(source));
    }
  }
  bus_.deliverPending();
}

void Machine::poll() {
  pumpInput();
  serviceAll(nowMicros());
  present(false);
}

void Machine::idleUntil(uint64_t deadlineMicros) {
  present(true);
  // The earliest time wins: with a caller's limit of 90000, a tick at 50000 and a source at 20000,
  // the wait ends by 20000. Callers must therefore test their own condition again after each
  // return.
  uint64_t deadline = std::min(deadlineMicros, timer_.nextTickMicros());
  for (EventSource* source : sources_) deadline = std::min(deadline, source->nextDeadline());
  waitUntil(deadline, sources_);
  pumpInput();
  serviceAll(nowMicros());
}

void Machine::destroyDevice(IoDevice* device) {
  // Unmapped before it is destroyed, so the bus is not left with a pointer to a freed device.
  bus_.unmapDevice(device);
  devices_.erase(std::remove_if(devices_.begin(), devices_.end(),
                                [device](const std::unique_ptr<IoDevice>& owned) { return owned.get() == device; }),
                 devices_.end());
}

void Machine::addEventSource(EventSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Machine::removeEventSource(EventSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

ProgramResult Machine::runProgram(std::string_view name, std::string_view commandLine, const RunOptions& options) {
  ProgramResult result = launch(name, commandLine, options);
  screen_.touch();
  return result;
}

void Machine::runShutdownHandler() {
  if (shutdownRun_) return;
  // Set before the call, so a handler that itself calls halt() does not start the handler again.
  shutdownRun_ = true;
  if (shutdownHandler_) shutdownHandler_();
}

void Machine::halt(int exitCode) {
  runShutdownHandler();
  throw ProgramHalt{exitCode};
}

void Machine::runtimeError(int errorNumber, std::string_view what) {
  char text[320];
  // A string_view need not end in a zero, hence the explicit length; longer reports are cut to fit
  // the buffer.
  std::snprintf(text, sizeof text, "Runtime error %d: %.*s\n", errorNumber, static_cast<int>(what.size()),
                what.data());
  reportFatal(text);
  halt(errorNumber);
}

int runGuarded(Machine& machine, const std::function<int()>& body) {
  try {
    int code = body();
    // Covers the normal return, as halt() has already run the handler. Inside the try, a halt from
    // the handler also becomes an exit code.
    machine.runShutdownHandler();
    return code;
  } catch (const ProgramHalt& halt) {
    return halt.exitCode;
  }
}

}  // namespace korv
