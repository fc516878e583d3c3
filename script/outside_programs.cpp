#include "script/outside_programs.h"

#include <string>

#include "config/exec_error.h"
#include "script/korvtemp_batch.h"
#include "session/session.h"

namespace korv {
namespace {

constexpr int kWhite = 15;
// How long the mail reader's "not found" stays before the terminal comes back (a key ends it
// early): as long as a status message, so that it can be read at all.
constexpr int kNotFoundTicks = 31;

// The whole screen with its cursor and colour: the shell and the error report nest inside
// features that hold the session's one saved image.
class ScreenCopy {
 public:
  explicit ScreenCopy(Screen& screen)
      : screen_(screen), cells_(screen.video()), column_(screen.whereX()), row_(screen.whereY()),
        attribute_(screen.textAttr()) {}
  void restore() {
    screen_.video() = cells_;
    screen_.touch();
    screen_.gotoXY(column_, row_);
    screen_.setTextAttr(attribute_);
  }

 private:
  Screen& screen_;
  VideoMemory cells_;
  int column_, row_;
  uint8_t attribute_;
};

}  // namespace

void shellToDos(Session& session) {
  Machine& machine = session.machine;
  session.logEvent("Shelled to DOS");
  ScreenCopy copy(session.screen);
  const bool bells = !session.state.quietMode;
  if (bells) session.serial.startBellWatch(session.activePort);
  writeKorvtempBatch(machine);
  ProgramResult result = machine.runProgram(machine.environment("COMSPEC"), kShellCommandLine);
  if (bells) session.serial.stopBellWatch();
  reportExecError(machine, result);
  copy.restore();
}

void runEditor(Session& session) {
  Machine& machine = session.machine;
  Screen& screen = session.screen;
  if (!machine.programAvailable("SCRIBER.EXE")) {
    screen.writeLine("SCRIBER.EXE not found...");
    screen.writeLine();
    screen.writeLine("SCRIBER.EXE is a program that comes with the Korvalin Plus");
    screen.writeLine("package which this is a part of. You may rename your favorite");
    screen.writeLine("text editor to SCRIBER.EXE");
    screen.write("Enter to return to Terminal...");
    (void)machine.keyboard().readLine(screen);
    return;
  }
  std::string name;
  session.helpers.statusPrompt("File to Edit: ", name, true);
  session.logEvent("Edited " + name);
  session.helpers.saveScreen();
  ProgramResult result = machine.runProgram("SCRIBER.EXE", name);
  reportExecError(machine, result);
  session.helpers.restoreScreen();
}

void runMailReader(Session& session) {
  Machine& machine = session.machine;
  Screen& screen = session.screen;
  session.helpers.saveScreen();
  std::string packet;
  session.helpers.statusPrompt("QWK File:", packet, true);
  if (machine.programAvailable("KORVQWK.EXE")) {
    session.logEvent("Loaded QWK");
    ProgramResult result = machine.runProgram("KORVQWK.EXE", packet);
    reportExecError(machine, result);
  } else {
    screen.clearWindow();
    screen.textColor(kWhite);
    screen.writeLine("KORVQWK.EXE QWK mail reader not found.");
    session.helpers.waitTicks(kNotFoundTicks, true);
  }
  session.helpers.restoreScreen();
}

}  // namespace korv
