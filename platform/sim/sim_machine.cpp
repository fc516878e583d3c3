/*
 * Plays time, keys and child programs for a test without a real clock. waitUntil is where a wait
 * moves now_, straight to the nearest of the deadline, the next unread key and the next action,
 * and pumpInput then hands over whatever now_ has reached. Actions may add keys or further actions
 * while they run, so keys_ and actions_ are kept sorted at each insertion. launch tries the test's
 * callbacks first and goes to real host programs only when the test allows them. TempDir gives
 * such a test its own real directory.
 */
#include "platform/sim/sim_machine.h"

#include "platform/host/host_process.h"
#include "platform/text_case.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korv {

// mkdtemp fills in the X's in the buffer itself, so pattern is a writable string and path_ is
// taken only afterwards. A test cannot go on without its directory, hence the abort.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korv-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

// The error_code form keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Binary mode keeps "\r\n" as given. A directory inside name must exist already, since ofstream
// creates none.
void TempDir::write(std::string_view name, std::string_view contents) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::string TempDir::read(std::string_view name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TempDir::exists(std::string_view name) const { return std::filesystem::exists(file(name)); }

namespace {
bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
// month runs from 1 to 12; February 2000 has 29 days, February 1900 has 28.
int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}
}  // namespace

SimMachine::SimMachine(std::string directory, MachineConfig config)
    : Machine(std::move(config), std::move(directory)) {
  speaker().recordEvents = true;
}

SimMachine::~SimMachine() = default;

void SimMachine::typeKeys(std::string_view text) { typeTextAt(now_, text); }
void SimMachine::typeKey(Key key) { typeAt(now_, key); }

void SimMachine::typeAt(uint64_t atMicros, Key key) {
  // The search starts at nextKey_ because keys before it are already delivered. A time in the past
  // therefore lands among the unread keys and is due at once. With unread keys at 5, 5 and 9, a
  // new one at 5 goes in before the 9.
  TimedKey timed{atMicros, key};
  // Keep the script sorted by time; keys of the same time stay in the order given.
  auto it = std::upper_bound(keys_.begin() + static_cast<long>(nextKey_), keys_.end(), timed,
                             [](const TimedKey& a, const TimedKey& b) { return a.at < b.at; });
  keys_.insert(it, timed);
}

void SimMachine::typeTextAt(uint64_t atMicros, std::string_view text) {
  for (char c : text) typeAt(atMicros, Key{static_cast<uint8_t>(c), 0});
}

void SimMachine::at(uint64_t atMicros, std::function<void()> action) {
  actions_.push_back(TimedAction{atMicros, std::move(action)});
  // A stable sort runs actions of the same time in the order they were added.
  std::stable_sort(actions_.begin(), actions_.end(),
                   [](const TimedAction& a, const TimedAction& b) { return a.at < b.at; });
}

void SimMachine::advance(uint64_t micros) {
  // idleUntil may stop at an earlier event, so it is repeated until the target is reached; the
  // poll afterwards also serves advance(0), which waits for nothing.
  uint64_t target = now_ + micros;
  while (now_ < target) idleUntil(target);
  poll();
}

void SimMachine::setWallClock(DosDate date, DosTime time) {
  date_ = date;
  time_ = time;
}

void SimMachine::readWallClock(DosDate& date, DosTime& time) const {
  // Everything is counted in hundredths of a second since midnight of date_. Starting at 12:00:00,
  // 13 virtual hours give 4320000 + 4680000 = 9000000, which is one day of 8640000 and 360000 left
  // over: 01:00:00 on the next day.
  uint64_t hundredths = now_ / 10000 + time_.hundredths +
                        100ull * (time_.second + 60ull * (time_.minute + 60ull * time_.hour));
  uint64_t days = hundredths / (100ull * 86400);
  hundredths %= 100ull * 86400;
  time.hundredths = static_cast<int>(hundredths % 100);
  time.second = static_cast<int>(hundredths / 100 % 60);
  time.minute = static_cast<int>(hundredths / 6000 % 60);
  time.hour = static_cast<int>(hundredths / 360000);
  date = date_;
  for (uint64_t d = 0; d < days; ++d) {
    date.dayOfWeek = (date.dayOfWeek + 1) % 7;
    if (++date.day > daysInMonth(date.year, date.month)) {
      date.day = 1;
      if (++date.month > 12) {
        date.month = 1;
        ++date.year;
      }
    }
  }
}

// UINT64_MAX means nothing is scripted. Looking at the first entry of each list is enough because
// both are sorted.
uint64_t SimMachine::nextScripted() const {
  uint64_t next = UINT64_MAX;
  if (nextKey_ < keys_.size()) next = std::min(next, keys_[nextKey_].at);
  if (!actions_.empty()) next = std::min(next, actions_.front().at);
  return next;
}

void SimMachine::runDueActions() {
  while (!actions_.empty() && actions_.front().at <= now_) {
    // Taken out of the list before it runs, because the action may call at(), which changes
    // actions_. One it schedules for now or earlier runs in this same loop.
    std::function<void()> action = std::move(actions_.front().action);
    actions_.erase(actions_.begin());
    action();
  }
}

void SimMachine::waitUntil(uint64_t deadlineMicros, const std::vector<EventSource*>&) {
  uint64_t next = std::min(deadlineMicros, nextScripted());
  // With nothing to wait for, time still moves on by a millisecond, so an endless wait reaches the
  // run limit.
  if (next == UINT64_MAX) next = now_ + 1000;
  if (next > runLimit_) {
    now_ = runLimit_;
    halt(kSimTimeLimit);
  }
  // A key or action already overdue must not turn time back. At 5000 with a deadline of 20000 and
  // a key at 12000, time becomes 12000.
  now_ = std::max(now_, next);
}

void SimMachine::pumpInput() {
  // Actions go first so that keys they type for now are delivered in the same call.
  runDueActions();
  while (nextKey_ < keys_.size() && keys_[nextKey_].at <= now_) keyboard().push(keys_[nextKey_++].key);
}

// Counts keys handed to the keyboard, whether or not the program has read them; a pending action
// holds the end off.
bool SimMachine::inputEnded() const { return nextKey_ >= keys_.size() && actions_.empty(); }

std::string SimMachine::environment(const std::string& name) const {
  auto it = env_.find(name);
  return it == env_.end() ? std::string() : it->second;
}

bool SimMachine::programAvailable(std::string_view name) const {
  // Names are looked up in upper case, as onProgram stores them.
  if (programs_.count(upper(name))) return true;
  if (files().exists(name)) return true;
  if (!allowHostPrograms_) return false;
  ProgramMap map(config_, suiteDirectory_, [this](const std::string& n) { return environment(n); });
  return map.available(name);
}

void SimMachine::onProgram(std::string_view dosName, ProgramFn fn) {
  if (fn) {
    programs_[upper(dosName)] = std::move(fn);
  } else {
    programs_.erase(upper(dosName));
  }
}

ProgramResult SimMachine::launch(std::string_view dosName, std::string_view commandLine, const RunOptions& options) {
  // Recorded before the name is looked up, so a test also sees starts that fail.
  calls_.push_back(SimProgramCall{std::string(dosName), std::string(commandLine)});
  auto it = programs_.find(upper(dosName));
  if (it != programs_.end()) {
    // The destructor clears running_ even when the callback leaves by an exception, such as the
    // halt of the run limit; options belongs to the caller and must not be kept after the call.
    struct Running {
      const RunOptions*& options;
      ~Running() { options = nullptr; }
    } running{running_};
    running_ = &options;
    return ProgramResult{0, it->second(std::string(commandLine), *this)};
  }
  if (!allowHostPrograms_) return ProgramResult{2, 0};
  // The host's order: a file of that name in the current directory, then the program map, with
  // DOS names on the command line turned into host paths as the host machine does.
  const std::string& cwd = files().currentHostDirectory();
  ProgramMap map(config_, suiteDirectory_, [this](const std::string& name) { return environment(name); });
  ProgramMap::Paths paths;
  paths.resolve = [this](std::string_view name) { return files().resolve(name); };
  map.setPaths(std::move(paths));
  for (const DirEntry& entry : files().find(std::string(dosName))) {
    if (upper(entry.name) != upper(dosName)) continue;
    // A file that cannot be executed may still be one the map knows how to run. If not, the answer
    // is DOS error 5, access denied, rather than 2, file not found.
    if (::access((cwd + "/" + entry.name).c_str(), X_OK) != 0) {
      if (std::optional<HostCommand> mapped = map.translate(dosName, commandLine)) {
        return runHostCommand(*mapped, cwd, {}, options);
      }
      return ProgramResult{5, 0};
    }
    // An executable file is started directly by its host path; the map only splits and converts
    // its arguments.
    HostCommand command;
    command.argv.push_back(cwd + "/" + entry.name);
    for (std::string& word : map.argumentsFor(dosName, commandLine)) command.argv.push_back(std::move(word));
    return runHostCommand(command, cwd, {}, options);
  }
  std::optional<HostCommand> command = map.translate(dosName, commandLine);
  if (!command) return ProgramResult{2, 0};
  return runHostCommand(*command, cwd, {}, options);
}

}  // namespace korv
