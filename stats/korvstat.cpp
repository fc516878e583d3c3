/*
 * Gets an entry and an open log, from the arguments or by asking on the screen; both ways meet in
 * countAndReport, which scans the log and prints the total. A log travels as an owning LogFile,
 * null when it could not be opened, which leads to the usage text or to asking again. Ctrl-C is
 * looked for wherever keys are read: in readLine while a line is typed, and in checkBreak before
 * each read of the log. Both end the program through the machine, not through a return value.
 */
#include "stats/korvstat.h"

#include <sys/stat.h>

#include "stats/entry_pattern.h"
#include "stats/log_scan.h"

namespace korv::stats {

namespace {
constexpr int kGrey = 7, kLightGreen = 10, kLightCyan = 11, kLightRed = 12, kYellow = 14;
constexpr uint8_t kCtrlC = 3;
constexpr size_t kMaxLine = 255;

}  // namespace

int KorvStat::run() {
  const auto& args = machine_.arguments();
  // Arguments after the second are ignored, and a single one is not used: the questions are asked
  // then.
  if (args.size() >= 2) return runFromCommandLine(args);
  return runWithQuestions();
}

int KorvStat::runFromCommandLine(const std::vector<std::string>& args) {
  auto entry = parseEntryArgument(args[0]);
  if (!entry) return showUsage();
  LogFile log = openLog(args[1]);
  if (!log) return showUsage();
  // Going through the number first evens out the argument: "  003" becomes 3 and then "3", while 0
  // leaves no digits.
  return countAndReport(std::move(log), entryDigits(std::to_string(*entry)));
}

int KorvStat::runWithQuestions() {
  Screen& screen = machine_.screen();
  screen.textBackground(0);
  screen.textColor(kYellow);
  screen.clearWindow();
  std::string digits = askEntryDigits();
  // The entry is already in `digits`, so the log question comes second; two calls in one argument
  // list would have no fixed order.
  return countAndReport(askLogFile(), digits);
}

std::string KorvStat::askEntryDigits() {
  Screen& screen = machine_.screen();
  screen.write("Dialing directory entry to use (1-300)? ");
  return entryDigits(readLine());
}

LogFile KorvStat::askLogFile() {
  Screen& screen = machine_.screen();
  for (;;) {
    screen.textColor(kYellow);
    screen.gotoXY(1, 3);
    screen.write("Log file to use? ");
    // The old answer stays on the row until the user starts typing the new one.
    waitForKey();
    screen.clearToEndOfRow();
    std::string name = readLine();
    showWaitNotice();
    if (LogFile log = openLog(name)) return log;
    screen.textColor(kLightRed);
    screen.writeLine("File not found!");
  }
}

void KorvStat::waitForKey() {
  // Only waits: the key is left for the line input that follows.
  while (!machine_.keyboard().keyPressed()) {
    // Once the input has ended no key can come, and the wait would never finish.
    if (machine_.inputEnded()) machine_.halt(0);
    machine_.idle();
  }
}

// The platform's line input, except that Ctrl-Break (Ctrl-C) ends the program here too.
std::string KorvStat::readLine() {
  Screen& screen = machine_.screen();
  Keyboard& keyboard = machine_.keyboard();
  std::string line;
  for (;;) {
    Key key = keyboard.readKeyWhole();
    if (key.ch == kCtrlC) machine_.halt(kBreakExitCode);
    if (key.ch == 13) break;
    if (key.ch == 8) {
      if (!line.empty()) {
        line.pop_back();
        screen.write("\b \b");
      }
      continue;
    }
    // Enter, backspace and Ctrl-C are handled above, so they still work when the line holds its
    // 255 characters and further ones are dropped.
    if (key.ch == 0 || key.ch == 10 || key.ch == 27 || line.size() >= kMaxLine) continue;
    line.push_back(static_cast<char>(key.ch));
    screen.write(key.ch);
  }
  screen.write("\r\n");
  return line;
}

void KorvStat::showWaitNotice() {
  Screen& screen = machine_.screen();
  screen.textColor(kLightCyan);
  screen.writeLine("Please wait...");
  screen.textColor(kGrey);
  screen.writeLine("The time this takes is dependant on how large the log file is. Deleting");
  screen.writeLine("the log file periodically will help to reduce this time and save disk");
  screen.writeLine("space. Abort by using CTRL-BREAK at any time.");
}

int KorvStat::showUsage() {
  Screen& screen = machine_.screen();
  screen.textColor(kLightCyan);
  screen.writeLine("Usage: KORVSTAT [logfile] [entry]");
  screen.writeLine();
  screen.writeLine("Logfile is the filename of the Korvalin Plus log to search.");
  screen.writeLine("Entry is the dialing directory entry to calculate.");
  return kUsageExitCode;
}

LogFile KorvStat::openLog(const std::string& name) {
  if (name.empty()) return nullptr;
  std::string path = machine_.files().resolve(name);
  struct stat info {};
  // A directory opens on Linux but cannot be read as a log.
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return nullptr;
  // A null from fopen becomes an empty LogFile, for which the closer is not run.
  return LogFile(std::fopen(path.c_str(), "rb"));
}

void KorvStat::checkBreak() {
  machine_.poll();
  Keyboard& keyboard = machine_.keyboard();
  // Nothing else is read while the log is searched, so keys typed meanwhile are only looked at
  // for Ctrl-Break.
  while (keyboard.keyPressed()) {
    if (keyboard.readKey() == kCtrlC) machine_.halt(kBreakExitCode);
  }
}

int KorvStat::countAndReport(LogFile log, const std::string& digits) {
  LogScanResult result = scanLog(log.get(), connectionPattern(digits), [this] { checkBreak(); });
  // The scan is done, so the file is closed before either error below can end the program.
  log.reset();
  if (result.status == LogScanStatus::truncatedTime) {
    machine_.runtimeError(kReadErrorNumber, "the log ends inside a connect time");
  }
  if (result.status == LogScanStatus::readError) {
    machine_.runtimeError(kReadErrorNumber, "the log could not be read");
  }
  Screen& screen = machine_.screen();
  screen.textColor(kLightGreen);
  screen.writeLine("Total connect time: " + formatConnectTime(result.totalSeconds));
  return 0;
}

}  // namespace korv::stats
