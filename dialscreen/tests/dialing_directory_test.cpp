// The dialing directory screen's loop over a stand-in session: the count-down's waits, the
// connection's announcement, log line and tune, the script's connection, and the directory read
// afresh after the editor ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialing/directory_format.h"
#include "dialscreen/dialer.h"
#include "dialscreen/dialing_directory.h"
#include "dialscreen/directory_view.h"
#include "music/background_tune.h"
#include "session/tests/session_fixture.h"

namespace korv::testing {
namespace {

// A terminal on the simulated machine with a scripted modem behind COM1, a directory whose entry
// 1 is the demo board, a session log, and text on the terminal's screen that the directory
// screen covers and gives back.
struct DialRig {
  DialRig() {
    attachLine(machine, 1, line);
    session.reopenPort();
    machine.screen().setWindow(1, 2, kScreenColumns, kScreenRows);
    session.settings.dialPrefix = "ATDT";
    session.settings.dialTimeoutSeconds = 5;
    session.settings.logFileName = "KORV.LOG";
    session.log.open("KORV.LOG");
    writeDirectory(DialEntry{"Demo Board", "555-1234", "", "", ""});
    machine.screen().gotoXY(3, 4);
    machine.screen().write("terminal text");
  }

  void writeDirectory(const DialEntry& first) {
    Directory directory{};
    directory[0] = first;
    dir.write("DIALING.DIR", formatDirectory(directory));
  }
  bool logged(std::string_view text) const { return dir.read("KORV.LOG").find(text) != std::string::npos; }
  Screen& screen() { return machine.screen(); }
  void run() { runDialingDirectory(session, hooks); }

  TempDir dir;
  SimMachine machine{dir.path()};
  std::shared_ptr<ScriptedLine> line = std::make_shared<ScriptedLine>();
  StandInSession session{machine};
  MusicTable music;
  BackgroundTune tune{machine.bus(), machine.speaker(), music};
  DialScreenHooks hooks{&tune, {}};
};

class DialingDirectoryTest : public ::testing::Test, protected DialRig {};

const std::string kDialText = "ATDT555-1234\r";

TEST_F(DialingDirectoryTest, TheCountDownEndsByTimeOutKeyOrCarrier) {
  struct Case {
    const char* name;
    std::function<void(SimMachine&, ScriptedLine&)> play;  // after Enter at time 0
    std::string sent;
    uint64_t seconds;   // until the screen closed
    bool logged;        // "Connected to #1. (555-1234)"
    bool tuneDuringCall;  // the tune played 4.5 seconds in (the announcement shows for 1.7 seconds first)
  } cases[] = {
      // 0.55 s to settle, then 5 seconds left until they go below 0.
      {"time-out", [](SimMachine&, ScriptedLine&) {}, kDialText + "\r", 6, false, false},
      {"a key", [](SimMachine& m, ScriptedLine&) { m.typeAt(2 * kSecond, Key{'q', 0}); }, kDialText + "\r", 2, false,
       false},
      {"carrier, then the key that ends the announcement",
       [](SimMachine& m, ScriptedLine& l) {
         l.at(2 * kSecond, [&l] { l.lines.dcd = true; });
         m.typeAt(5 * kSecond, Key{' ', 0});
       },
       kDialText, 5, true, true},
      // R, a time-out and the same entry dialled again at once; R off again and a key.
      {"repeat dial",
       [](SimMachine& m, ScriptedLine&) {
         m.typeAt(1 * kSecond, Key{'R', 0});
         m.typeAt(8 * kSecond, Key{'r', 0});
         m.typeAt(9 * kSecond, Key{'q', 0});
       },
       kDialText + "\r" + kDialText + "\r", 9, false, false},
  };
  for (const Case& c : cases) {
    DialRig r;
    bool tunePlayed = false;
    // A step of the line's: it does not keep the input open as a scheduled key would.
    r.line->at(4500 * kMillis, [&r, &tunePlayed] { tunePlayed = r.tune.playing(); });
    r.machine.typeKeys("\r");
    c.play(r.machine, *r.line);
    r.run();
    EXPECT_EQ(r.line->sent, c.sent) << c.name;
    EXPECT_EQ(r.machine.nowMicros() / kSecond, c.seconds) << c.name;
    EXPECT_EQ(r.logged("Connected to #1. (555-1234)"), c.logged) << c.name;
    EXPECT_EQ(tunePlayed, c.tuneDuringCall) << c.name;
    EXPECT_FALSE(r.tune.playing()) << c.name;
  }
}

TEST_F(DialingDirectoryTest, TheScreenComesBackAsItWas) {
  const VideoMemory before = screen().video();
  bool listShown = false;
  machine.at(kSecond, [&] { listShown = screen().rowText(11).starts_with("1  > Demo Board"); });
  machine.typeAt(2 * kSecond, Key{27, 0});
  run();
  EXPECT_TRUE(listShown);
  EXPECT_EQ(screen().video(), before);
  EXPECT_EQ(screen().window().top, 2);
  EXPECT_EQ(screen().whereX(), 16);
  EXPECT_EQ(screen().whereY(), 4);
  EXPECT_EQ(session.state.tickCount, 0);
}

TEST_F(DialingDirectoryTest, AScriptOnConnectionWritesNoLogLine) {
  writeDirectory(DialEntry{"Demo Board", "555-1234", "LOGON", "", ""});
  std::vector<std::string> scripts;
  std::string row1;
  hooks.runScriptFile = [&](const std::string& name) {
    scripts.push_back(name);
    row1 = screen().rowText(1, 1, 19);
  };
  for (bool wired : {true, false}) {
    if (!wired) hooks.runScriptFile = nullptr;
    line->lines.dcd = false;
    line->at(machine.nowMicros() + 2 * kSecond, [this] { line->lines.dcd = true; });
    machine.typeKeys("\r");
    run();
  }
  EXPECT_EQ(scripts, std::vector<std::string>{"LOGON"});
  EXPECT_EQ(row1, kExecutingScript);
  EXPECT_FALSE(logged("Connected to #"));
  EXPECT_FALSE(tune.playing());
}

TEST_F(DialingDirectoryTest, TheEditorsChangesShowAtOnceAndAMissingDirectoryIsReported) {
  machine.onProgram("RINGBOOK.EXE", [this](const std::string& commandLine, SimMachine&) {
    EXPECT_EQ(commandLine, "/S");
    writeDirectory(DialEntry{"Changed Board", "555-9999", "", "", ""});
    return 0;
  });
  std::string afterSearch;
  machine.typeKeys("S");
  machine.at(kSecond, [&] { afterSearch = screen().rowText(11, 1, 18); });
  machine.typeAt(2 * kSecond, Key{27, 0});
  run();
  EXPECT_EQ(afterSearch, "1  > Changed Board");

  const VideoMemory before = screen().video();
  std::remove(dir.file("DIALING.DIR").c_str());
  std::string message;
  // After the three beeps, while the message shows.
  machine.at(machine.nowMicros() + 1200 * kMillis, [&] { message = screen().rowText(1, 1, 48); });
  run();
  EXPECT_EQ(message, kNoDirectoryMessage);
  // Three beeps, then the message; below row 1 nothing changed.
  EXPECT_TRUE(std::equal(before.begin() + 2 * kScreenColumns, before.end(), screen().video().begin() + 2 * kScreenColumns));
}

}  // namespace
}  // namespace korv::testing
