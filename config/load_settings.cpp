// The start-up load of the settings and the safe save.
#include <string>

#include "config/exec_error.h"
#include "config/session_log.h"
#include "config/settings.h"
#include "config/settings_reader.h"
#include "platform/machine.h"
#include "platform/output_file.h"

namespace korv {

namespace {

constexpr const char* kConfigProgram = "KORVCFG.EXE";


// SCRIPTS.CFG cannot be opened: explain, wait for a key, run the configuration program. Returns
// only when it ran and ended with exit code 0.
void runMissingFileProcedure(Machine& machine) {
  Screen& screen = machine.screen();
  screen.writeLine("\aYou are missing a vital file: SCRIPTS.CFG.");
  screen.writeLine("Korvalin Plus cannot function without this file");
  screen.writeLine("so it will now try to load the configuration program.");
  screen.writeLine();
  screen.writeLine("Please press any key to contunue...");
  Key key = machine.keyboard().readKeyWhole();
  screen.write(key.ch);
  screen.write(uint8_t{8});

  ProgramResult result = machine.runProgram(kConfigProgram, "");
  if (result.dosError != 0 || result.exitCode != 0) {
    reportExecError(machine, result);
    machine.halt(0);
  }
}

void stopOnBadNumber(Machine& machine, const SettingsReader& reader) {
  if (!reader.failed()) return;
  machine.runtimeError(kInvalidNumericFormat, std::string(kSettingsFileName) + " line " +
                                                  std::to_string(reader.errorLine()) + ": " +
                                                  reader.errorText());
}

// The original set the video mode here, which clears the whole screen; the window the caller set
// up is kept, so the status line keeps its row.
void clearWholeScreen(Screen& screen) {
  TextWindow window = screen.window();
  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  screen.clearWindow();
  screen.setWindow(window.left, window.top, window.right, window.bottom);
  screen.gotoXY(1, 1);
}

}  // namespace

void loadSettings(Machine& machine, Settings& settings, uint16_t& activePort, SessionLog& log) {
  TextFile file;
  if (!file.open(machine.files().resolve(kSettingsFileName))) {
    runMissingFileProcedure(machine);
    // The configuration program said it succeeded but left no file (it ran in another directory,
    // or was replaced by something else): there is nothing to run on, so say so and stop.
    if (!file.open(machine.files().resolve(kSettingsFileName))) {
      machine.screen().writeLine();
      machine.screen().writeLine("The configuration program did not write SCRIPTS.CFG.");
      machine.halt(0);
    }
  }

  SettingsReader reader(file.lines());
  reader.readScriptsAndMacros(settings);
  stopOnBadNumber(machine, reader);
  reader.readLogFileName(settings, !settings.logFileName.empty());
  if (!settings.logFileName.empty()) log.open(settings.logFileName);
  reader.readPortToBlanker(settings);
  stopOnBadNumber(machine, reader);
  activePort = settings.comPort;
  reader.readTranslateTable(settings);
  stopOnBadNumber(machine, reader);
  clearWholeScreen(machine.screen());
  reader.readSwitchesAndTail(settings);
  stopOnBadNumber(machine, reader);
  file.close();
}

SaveResult saveSettings(Machine& machine, const Settings& settings) {
  FileResult written = replaceFile(machine.files().resolve(kSettingsFileName), formatSettings(settings));
  if (written) return {};
  std::string message = std::string(kSettingsFileName) + " not saved: " + written.message;
  if (message.size() > kScreenColumns - 1) message.resize(kScreenColumns - 1);
  return {false, message};
}

}  // namespace korv
