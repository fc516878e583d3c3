#pragma once
// KORVSTAT: totals the connect time of one dialing-directory entry from the session log.
//
// Two ways to start it: "KORVSTAT entry logfile" (a wrong entry or a log that does not open
// shows the usage text, exit code 2), or with fewer arguments, questions for the entry and the
// log file. The result is one line, "Total connect time: h:m:s", exit code 0. Ctrl-Break
// (Ctrl-C) ends the program at any time.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace korv::stats {

inline constexpr int kUsageExitCode = 2;
// Ctrl-Break is not a success; the program's documented failure code tells a script so.
inline constexpr int kBreakExitCode = 2;
// DOS's "disk read error", which a read past the end of a log cut inside a time gives.
inline constexpr int kReadErrorNumber = 100;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using LogFile = std::unique_ptr<std::FILE, FileCloser>;

class KorvStat {
 public:
  explicit KorvStat(Machine& machine) : machine_(machine) {}
  // Runs with the machine's command-line arguments; returns the exit code.
  int run();

 private:
  int runFromCommandLine(const std::vector<std::string>& args);
  int runWithQuestions();
  std::string askEntryDigits();
  LogFile askLogFile();
  void showWaitNotice();
  int showUsage();
  int countAndReport(LogFile log, const std::string& digits);
  LogFile openLog(const std::string& name);
  void checkBreak();
  void waitForKey();
  std::string readLine();

  Machine& machine_;
};

}  // namespace korv::stats
