#include "platform/host/host_machine.h"

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <new>
#include <optional>

#include "platform/host/host_pipeline.h"
#include "platform/host/host_printer.h"
#include "platform/host/host_process.h"
#include "platform/host/host_signals.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_terminal.h"
#include "platform/host/host_window.h"
#include "platform/host/serial_ports.h"

namespace korv {
namespace {

// While the program is busy (a stream of received text), the screen is shown this often.
constexpr uint64_t kBusyPresentMicros = 30000;
// Frames are drawn when the program waits, but no closer together than this: text that comes in
// bursts with short waits between them would otherwise be drawn once per burst. A frame held back
// is drawn when it is due (the wait ends then), so the screen always ends up showing the final
// state.
constexpr uint64_t kFrameMicros = 5000;
// A program busy with received text polls often; its look at the descriptors (keys, signals, the
// line's readiness) is made no more often than this, the rest of those polls cost no system call.
constexpr uint64_t kBusyLookMicros = 1000;
// The terminal bell rings at most this often: a tune's notes are not a row of bells.
constexpr uint64_t kBellIntervalMicros = 100000;
// A transfer program whose call has gone gets this long to end by itself (the remote's last
// answer may have come just before the hang-up, so a finished transfer is not cut short), then
// as long again to end on SIGTERM before it is killed.
constexpr uint64_t kDroppedGraceMicros = 1000000;

uint64_t monotonicMicros() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

std::string processDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer)) return buffer;
  return "/";
}

std::string directoryOfProgram(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string path;
  if (n > 0) {
    path.assign(buffer, static_cast<size_t>(n));
  } else if (argv0 && ::realpath(argv0, buffer)) {
    path = buffer;
  }
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool readable(const pollfd& fd) { return fd.fd >= 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0; }

void writeFully(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

std::string baseName(const char* path) {
  std::string name = path ? path : "";
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string hostVariable(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

}  // namespace

HostMachine::HostMachine(int argc, char** argv, HostIo io)
    : Machine(MachineConfig::load(), processDirectory()) {
  startMicros_ = monotonicMicros();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  setArguments(std::move(args));
  selfDirectory_ = directoryOfProgram(argc > 0 ? argv[0] : nullptr);

  signals_ = std::make_unique<HostSignals>();
  bool onTerminal = ::isatty(io.inFd) && ::isatty(io.outFd);
  const char* termVariable = std::getenv("TERM");
  std::string_view term = termVariable ? termVariable : "";
  if (windowWanted(config())) {
    std::string error;
    window_ = HostWindow::open(config(), baseName(argc > 0 ? argv[0] : nullptr), io.outFd, error);
    if (!window_) {
      std::string report = error + "\n";
      ssize_t ignored = ::write(2, report.data(), report.size());
      (void)ignored;
      std::exit(1);  // before the program started: there is nothing to shut down
    }
  } else if (onTerminal) {
    terminal_ = std::make_unique<HostTerminal>(io.inFd, io.outFd, term == "linux");
  } else {
    pipeline_ = std::make_unique<HostPipeline>(io.inFd, io.outFd);
    screen().onRowScrolledOff = [this](const uint8_t* cells) { pipeline_->rowScrolledOff(cells); };
  }
  // A terminal that cannot report clicks has no mouse, as a PC without a mouse driver.
  bool reports = terminalReportsMouse(term, ::access("/dev/gpmctl", F_OK) == 0);
  mouse().setAvailable((window_ || (onTerminal && reports)) && config().flag("mouse", true));
  // The speaker sounds through the sound device (or what the configuration names), with the
  // terminal's or the window's bell standing in where there is none.
  speaker().setOutput(makeHostSpeaker(config(), [this] { beep(); }));
  screen().onBell = [this] { beep(); };
  printer_ = std::make_unique<HostPrinter>(config(), files());

  programs_ = std::make_unique<ProgramMap>(config(), selfDirectory_,
                                           [this](const std::string& name) { return environment(name); });
  ProgramMap::Paths paths;
  paths.resolve = [this](std::string_view name) { return files().resolve(name); };
  paths.expand = [this](std::string_view mask) {
    std::string where = files().resolve(mask);
    size_t slash = where.rfind('/');
    std::string directory = slash == std::string::npos ? std::string(".") : where.substr(0, slash);
    std::vector<std::string> matches;
    for (const DirEntry& entry : files().find(mask)) matches.push_back(directory + "/" + entry.name);
    if (matches.empty()) matches.push_back(where);  // the program says what is missing
    return matches;
  };
  programs_->setPaths(std::move(paths));

  installSerialPorts(*this);
}

HostMachine::~HostMachine() { finish(); }

void HostMachine::finish() {
  if (finished_) return;
  finished_ = true;
  if (terminal_) terminal_->finish(screen());
  if (window_) window_->finish(screen().video());
  if (pipeline_) pipeline_->finish(screen().video());
  printer_->flush();
}

uint64_t HostMachine::nowMicros() const { return monotonicMicros() - startMicros_; }

void HostMachine::readWallClock(DosDate& date, DosTime& time) const {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  time_t seconds = ts.tv_sec;
  ::localtime_r(&seconds, &local);
  date = DosDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
  time = DosTime{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 10000000)};
}

std::string HostMachine::environment(const std::string& name) const {
  if (name == "COMSPEC") return hostVariable("COMSPEC", "C:\\COMMAND.COM");
  if (name == "PROMPT") return hostVariable("PROMPT", "$p$g");
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

Printer& HostMachine::printer() { return *printer_; }

bool HostMachine::inputEnded() const {
  if (window_) return false;  // closing the window ends the program as a hang-up does
  if (terminal_) return terminal_->inputClosed() && terminal_->decoderDeadline() == UINT64_MAX;
  return pipeline_->ended();
}

void HostMachine::waitForEvents(uint64_t deadlineMicros, const std::vector<EventSource*>& sources) {
  std::vector<pollfd> fds;
  fds.reserve(4 + sources.size());
  fds.push_back(pollfd{signals_->fd(), POLLIN, 0});
  int input = -1;
  if (!childRunning_) {
    if (window_) {
      input = window_->inputFd();
      deadlineMicros = std::min(deadlineMicros, window_->wakeBy(nowMicros()));
    } else if (terminal_) {
      if (!terminal_->inputClosed()) input = terminal_->inputFd();
    } else if (keyboard().waiting() == 0) {
      input = pipeline_->inputFd();
    }
  }
  fds.push_back(pollfd{input, POLLIN, 0});
  fds.push_back(pollfd{childRunning_ && childEvents_ ? childFd_ : -1, childEvents_, 0});
  fds.push_back(pollfd{childRunning_ ? childErrorFd_ : -1, POLLIN, 0});
  for (EventSource* source : sources) fds.push_back(pollfd{source->waitFd(), source->waitEvents(), 0});

  if (terminal_ && !childRunning_) deadlineMicros = std::min(deadlineMicros, terminal_->decoderDeadline());
  const bool screenOurs = (terminal_ || window_) && !(childRunning_ && !childKeepsScreen_) && !finished_;
  if (framePending_ && screenOurs) deadlineMicros = std::min(deadlineMicros, lastPresent_ + kFrameMicros);
  timespec timeout{};
  timespec* timeoutPointer = nullptr;
  if (deadlineMicros != UINT64_MAX) {
    uint64_t now = nowMicros();
    uint64_t wait = deadlineMicros > now ? deadlineMicros - now : 0;
    timeout.tv_sec = static_cast<time_t>(wait / 1000000);
    timeout.tv_nsec = static_cast<long>(wait % 1000000) * 1000;
    timeoutPointer = &timeout;
  }
  int n = ::ppoll(fds.data(), fds.size(), timeoutPointer, nullptr);
  ready_.clear();
  signalReady_ = inputReady_ = false;
  if (n <= 0) return;
  signalReady_ = readable(fds[0]);
  inputReady_ = readable(fds[1]);
  for (size_t i = 0; i < sources.size(); ++i) {
    if (fds[4 + i].fd >= 0 && fds[4 + i].revents != 0) ready_.push_back(sources[i]);
  }
}

void HostMachine::waitUntil(uint64_t deadlineMicros, const std::vector<EventSource*>& sources) {
  if (!childRunning_) {
    if (int sig = signals_->terminationRequested()) halt(128 + sig);
  }
  waitForEvents(deadlineMicros, sources);
  freshWait_ = true;
}

bool HostMachine::sourceReady(const EventSource* source) const {
  if (readyValid_) return std::find(ready_.begin(), ready_.end(), source) != ready_.end();
  // A service step from poll(), not after a wait: look at this source's descriptor now.
  int fd = source->waitFd();
  if (fd < 0) return false;
  pollfd one{fd, source->waitEvents(), 0};
  return ::poll(&one, 1, 0) > 0 && one.revents != 0;
}

void HostMachine::handleSignals() {
  SignalEvents events = signals_->drain();
  if (!terminal_) return;
  if (events.resized) terminal_->resized();
  if (events.continued && !childRunning_) terminal_->resume();
}

void HostMachine::pumpInput() {
  bool fresh = freshWait_;
  freshWait_ = false;
  readyValid_ = fresh;
  if (!fresh) {
    // A look without waiting, at every descriptor at once, when one is due; otherwise nothing is
    // taken as ready (the line backends read what there is at every service step anyway).
    const uint64_t now = nowMicros();
    if (now - lastLook_ >= kBusyLookMicros || lastLook_ == 0) {
      lastLook_ = now;
      waitForEvents(now, eventSources());
    } else {
      ready_.clear();
      signalReady_ = inputReady_ = false;
    }
    readyValid_ = true;
  }
  if (signalReady_) handleSignals();
  if (!childRunning_) {
    if (int sig = signals_->terminationRequested()) halt(128 + sig);
  }
  if (childRunning_) return;  // the terminal and standard input are the child's
  deliverInput(nowMicros());
  inputReady_ = signalReady_ = false;
}

void HostMachine::deliverInput(uint64_t now) {
  if (window_) {
    window_->deliver(keyboard(), mouse());
    if (window_->closeRequested()) halt(128 + SIGHUP);
    return;
  }
  if (pipeline_) {
    if (inputReady_) pipeline_->readInput();
    if (keyboard().waiting() == 0) {
      if (std::optional<Key> key = pipeline_->nextKey()) keyboard().push(*key);
    }
    return;
  }
  if (inputReady_) terminal_->readInput(now);
  terminal_->expire(now);
  for (const InputEvent& event : terminal_->takeInput()) {
    if (event.kind == InputEvent::Kind::Key) {
      keyboard().push(event.key);
      continue;
    }
    const MouseReport& report = event.mouse;
    if (report.code & 64) continue;  // the wheel: the PC's mouse had none
    int button = report.code & 3;
    int bit = button == 0 ? 1 : button == 2 ? 2 : button == 1 ? 4 : 0;
    if (report.release) {
      mouseState_.buttons &= ~bit;
    } else if (button == 3) {
      if (!(report.code & 32)) mouseState_.buttons = 0;  // the old protocol's release
    } else if (!(report.code & 32)) {
      mouseState_.buttons |= bit;
    }
    mouseState_.x = std::clamp(report.column, 0, kScreenColumns - 1) * 8;
    mouseState_.y = std::clamp(report.row, 0, kScreenRows - 1) * 8;
    mouse().update(mouseState_);
  }
}

void HostMachine::present(bool waiting) {
  if (pipeline_ && waiting) pipeline_->flush();
  if ((!terminal_ && !window_) || (childRunning_ && !childKeepsScreen_) || finished_) return;
  uint64_t now = nowMicros();
  if (now - lastPresent_ < (waiting ? kFrameMicros : kBusyPresentMicros)) {
    framePending_ = true;
    return;
  }
  framePending_ = false;
  lastPresent_ = now;
  if (window_) return window_->present(screen(), now);
  terminal_->present(screen(), mouse().present());
}

void HostMachine::beep() {
  if (window_) return window_->bell();
  if (!terminal_ || childRunning_) return;
  uint64_t now = nowMicros();
  if (bellSounded_ && now - lastBell_ < kBellIntervalMicros) return;
  bellSounded_ = true;
  lastBell_ = now;
  terminal_->bell();
}

bool HostMachine::programAvailable(std::string_view name) const {
  return files().exists(name) || programs_->available(name);
}

ProgramResult HostMachine::launch(std::string_view dosName, std::string_view commandLine,
                                  const RunOptions& options) {
  // The DOS rule first: a program file of that name in the current directory.
  HostCommand command;
  std::string path = files().resolve(dosName);
  struct stat st{};
  std::optional<HostCommand> mapped;
  bool local = !dosName.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (local && ::access(path.c_str(), X_OK) != 0) {
    // A DOS program file copied over from a DOS directory cannot run here; where the map knows
    // its Linux counterpart, that one runs instead. Otherwise the start fails as on DOS.
    mapped = programs_->translate(dosName, commandLine);
    if (!mapped) return ProgramResult{5, 0};
    local = false;
  }
  if (local) {
    command.argv.push_back(path);
    for (std::string& word : programs_->argumentsFor(dosName, commandLine)) command.argv.push_back(std::move(word));
  } else {
    if (!mapped) mapped = programs_->translate(dosName, commandLine);
    if (!mapped) return ProgramResult{2, 0};
    command = std::move(*mapped);
  }
  std::string directory = command.directory.empty() ? files().currentHostDirectory() : command.directory;
  return runChild(command, directory, options);
}

ProgramResult HostMachine::runChild(const HostCommand& command, const std::string& directory,
                                    const RunOptions& options) {
  EnvironmentChanges environmentChanges{{"COMSPEC", environment("COMSPEC")}, {"PROMPT", environment("PROMPT")}};
  // A transfer program whose line and progress we carry never needs the terminal, so the screen
  // stays ours and is drawn on while it runs; any other child gets the terminal.
  bool keepScreen = options.line && options.progress;
  if (pipeline_) pipeline_->flush();  // our lines come before the child's on standard output
  if (terminal_ && !keepScreen) terminal_->suspend(screen());
  childKeepsScreen_ = keepScreen;
  signals_->ignoreKeyboardSignals(true);
  childRunning_ = true;
  lineEnded_ = false;
  toChild_.clear();
  // Whatever way this ends (a halt included), the terminal comes back to us; the child (declared
  // after, so ended first) does not outlive the wait.
  struct Restore {
    HostMachine& machine;
    ~Restore() {
      machine.childRunning_ = false;
      machine.childFd_ = -1;
      machine.childEvents_ = 0;
      machine.childErrorFd_ = -1;
      machine.toChild_.clear();
      machine.signals_->ignoreKeyboardSignals(false);
      if (machine.terminal_ && !machine.childKeepsScreen_) machine.terminal_->resume();
      machine.childKeepsScreen_ = false;
    }
  } restore{*this};
  std::optional<ChildOutput> output;
  if (options.output) output.emplace();
  HostChild child;
  int error = child.start(command, directory, environmentChanges, options.line != nullptr,
                          output ? output->fd() : -1, options.fileSizeLimit, static_cast<bool>(options.progress));
  if (error != 0) return ProgramResult{error, 0};
  ProgressLines progress;
  childErrorFd_ = child.errorFd();
  auto readProgress = [&] {
    char buffer[1024];
    while (childErrorFd_ >= 0) {
      ssize_t n = ::read(childErrorFd_, buffer, sizeof buffer);
      if (n > 0) {
        progress.feed(std::string_view(buffer, static_cast<size_t>(n)), options.progress);
        continue;
      }
      if (n == 0) childErrorFd_ = -1;  // closed: the child (and whoever shared its stderr) ended
      if (n < 0 && errno == EINTR) continue;
      break;
    }
  };
  // When the call goes while the child runs: left to end by itself, then asked to stop, then
  // killed, kDroppedGraceMicros apart.
  std::optional<uint64_t> droppedAt;
  int droppedSteps = 0;
  while (!child.finished()) {
    if (int sig = signals_->terminationRequested()) {
      child.terminate();
      child.wait();
      halt(128 + sig);
    }
    if (options.line && !droppedAt && options.line->dropped()) droppedAt = nowMicros();
    if (droppedAt && droppedSteps < 2 && nowMicros() - *droppedAt >= (droppedSteps + 1) * kDroppedGraceMicros) {
      if (droppedSteps++ == 0) {
        child.terminate();
      } else {
        child.kill();
      }
    }
    if (options.line && !lineEnded_) {
      childFd_ = child.lineFd();
      childEvents_ = static_cast<short>((options.line->fromChildRoom() > 0 ? POLLIN : 0) |
                                        (toChild_.empty() ? 0 : POLLOUT));
    } else {
      childFd_ = -1;
      childEvents_ = 0;
    }
    idle();  // ticks, the line's backend and the child's socket go on; SIGCHLD wakes it
    if (options.line) pumpLine(child, *options.line, false);
    readProgress();
  }
  if (options.line) {
    pumpLine(child, *options.line, true);
    std::string unread = child.unreadLineBytes() + toChild_;
    toChild_.clear();
    if (!unread.empty()) options.line->unread(reinterpret_cast<const uint8_t*>(unread.data()), unread.size());
  }
  if (output) *options.output = output->tail(RunOptions::kOutputKept);
  readProgress();
  progress.finish(options.progress);
  return ProgramResult{0, child.exitCode()};
}

void HostMachine::pumpLine(HostChild& child, ChildLine& line, bool final) {
  int fd = child.lineFd();
  if (fd < 0) return;
  uint8_t buffer[4096];
  while (!lineEnded_) {
    size_t room = final ? sizeof buffer : std::min(sizeof buffer, line.fromChildRoom());
    if (room == 0) break;
    ssize_t n = ::read(fd, buffer, room);
    if (n > 0) {
      line.fromChild(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) lineEnded_ = true;
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  if (final) return;
  while (true) {
    if (toChild_.empty()) {
      size_t n = line.toChild(buffer, sizeof buffer);
      if (n == 0) break;
      toChild_.assign(reinterpret_cast<const char*>(buffer), n);
    }
    ssize_t n = ::send(fd, toChild_.data(), toChild_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) break;
    toChild_.erase(0, static_cast<size_t>(n));
  }
}

void HostMachine::reportFatal(const std::string& text) {
  if (pipeline_) pipeline_->flush();
  if (terminal_) terminal_->finish(screen());
  if (window_) window_->finish(screen().video());
  writeFully(2, text);
}

int hostMain(int argc, char** argv, const ProgramInfo& info, const std::function<int(Machine&)>& program) {
  openMissingStandardDescriptors();
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (std::optional<std::string> reply = hostOptionReply(arguments, info)) {
    writeFully(1, *reply);
    return 0;
  }
  HostMachine machine(argc, argv);
  int code = 0;
  auto endAfter = [&machine](const std::string& report, int exitCode) {
    machine.reportFatal(report);
    try {
      machine.runShutdownHandler();
    } catch (const ProgramHalt&) {
    }
    return exitCode;
  };
  try {
    code = runGuarded(machine, [&] { return program(machine); });
  } catch (const std::bad_alloc&) {
    code = endAfter("Not enough memory\n", 203);
  } catch (const std::exception& e) {
    code = endAfter(std::string("Internal error: ") + e.what() + "\n", 255);
  }
  machine.finish();
  return code;
}

}  // namespace korv
