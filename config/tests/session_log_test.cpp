// The session log: its line layout (read by KORVSTAT) and the file handling.
#include <gtest/gtest.h>

#include "config/session_log.h"
#include "config/settings.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

TEST(SessionLogFormat, LinesAndMessagesHaveTheirFixedColumns) {
  struct Case {
    DosDate date;
    DosTime time;
    std::string message;
    std::string line;
  } cases[] = {
      {{1994, 3, 5, 6}, {9, 7, 30, 0}, std::string(kLogStarted), " 3- 5   9: 7  Korvalin Plus started."},
      {{1994, 12, 31, 6}, {23, 59, 0, 0}, "x", "12-31  23:59  x"},
      {{1994, 1, 1, 6}, {0, 0, 0, 0}, connectedMessage(12, "555-1234"),
       " 1- 1   0: 0  Connected to #12. (555-1234)"},
      {{1994, 1, 1, 6}, {0, 0, 0, 0}, carrierDroppedMessage(3600 + 2 * 60 + 5),
       " 1- 1   0: 0  Carrier dropped after  1: 2: 5"},
      {{1994, 1, 1, 6}, {0, 0, 0, 0}, carrierDroppedMessage(100 * 3600 + 59 * 60 + 10),
       " 1- 1   0: 0  Carrier dropped after 100:59:10"},
      {{1994, 1, 1, 6}, {0, 0, 0, 0}, std::string(300, 'm'), " 1- 1   0: 0  " + std::string(255, 'm')},
  };
  for (const auto& c : cases) EXPECT_EQ(formatLogLine(c.date, c.time, c.message), c.line);
}

TEST(SessionLog, AppendsAcrossRunsAndEveryLineIsOnDiskAtOnce) {
  TempDir dir;
  Settings settings;
  settings.logFileName = "KORV.LOG";
  dir.write("KORV.LOG", "earlier\r\n");
  {
    SimMachine machine(dir.path());
    machine.setWallClock({1994, 3, 5, 6}, {9, 7, 0, 0});
    SessionLog log(machine, settings);
    log.open(settings.logFileName);
    log.logEvent(kLogStarted);
    // Read while the log is still open: nothing waits in a buffer.
    EXPECT_EQ(dir.read("KORV.LOG"), "earlier\r\n 3- 5   9: 7  Korvalin Plus started.\r\n");
  }
  SimMachine machine(dir.path());
  machine.setWallClock({1994, 3, 5, 6}, {10, 0, 0, 0});
  SessionLog log(machine, settings);
  log.open("korv.log");  // any case finds the same file
  log.logEvent(kLogExited);
  log.close();
  EXPECT_EQ(dir.read("KORV.LOG"),
            "earlier\r\n 3- 5   9: 7  Korvalin Plus started.\r\n 3- 5  10: 0  Korvalin Plus exited.\r\n");
}

TEST(SessionLog, AnEmptyNameWritesNothingAndANameSetLaterWaitsForTheNextStart) {
  TempDir dir;
  SimMachine machine(dir.path());
  Settings settings;
  SessionLog log(machine, settings);
  log.logEvent(kLogStarted);
  settings.logFileName = "LATE.LOG";  // set in the setup while no log is open
  log.logEvent(kLogShelledToDos);
  EXPECT_FALSE(dir.exists("LATE.LOG"));

  settings.logFileName = "RUN.LOG";
  log.open(settings.logFileName);
  settings.logFileName = "";  // emptied in the setup: the logging stops
  log.logEvent(kLogCarrierDetected);
  settings.logFileName = "ELSE.LOG";  // renamed: lines still go to the file opened at start
  log.logEvent(kLogLoadedQwk);
  EXPECT_EQ(dir.read("RUN.LOG"), " 6-15  12: 0  Loaded QWK\r\n");
  EXPECT_FALSE(dir.exists("ELSE.LOG"));
}

TEST(SessionLog, ALogThatCannotBeCreatedEndsTheProgram) {
  TempDir dir;
  SimMachine machine(dir.path());
  Settings settings;
  settings.logFileName = "NODIR\\KORV.LOG";
  SessionLog log(machine, settings);
  int code = runGuarded(machine, [&] {
    log.open(settings.logFileName);
    return 0;
  });
  EXPECT_EQ(code, 3);
  EXPECT_NE(machine.fatalReports().find("NODIR\\KORV.LOG"), std::string::npos);
}

}  // namespace
}  // namespace korv
