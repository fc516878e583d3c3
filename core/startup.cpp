// Start-up: the order in which the terminal's parts come up, and the command line.

#include "core/command_line.h"
#include "core/terminal.h"

namespace korv {

void Terminal::startUp() {
  // The mouse driver is asked once when the modules start; later resets only repeat its answer.
  (void)helpers.mouseReset();

  if (!scrollback.allocate())
    machine.runtimeError(ScrollbackBuffer::kOutOfMemoryExitCode, "not enough memory for the scrollback buffer");

  shutdownRegistration_.emplace(machine, [this] { shutdown(); });
  tick.install();

  screen.textBackground(0);
  helpers.setVideoMode(3);
  scrollback.clear();
  screen.setWindow(1, 2, kScreenColumns, kScreenRows);

  if (helpers.mouseReset()) {
    state.mousePresent = true;
    (void)helpers.mouseReset();
    helpers.mouseShow();
  }

  scanCommandLine();

  features.loadFiles();
  pipeline.setHooks(features.receiveSteps());
  loadSettings(machine, settings, activePort, log);
  switchesChanged();
  features.settingsLoaded();
  logEvent(kLogStarted);
  sessionOpen_ = true;
  // The window is cleared before the port is opened rather than after, so that a failure to open
  // it ("No hardware for port 2") stays on the screen as the first line the user sees, not wiped
  // at once with the program then running on without a word.
  screen.clearWindow();
  reopenPort();
  if (!serial.carrierDetected()) {
    serial.sendString(settings.modemInit);
    serial.sendChar('\r');
  }
  state.exitRequested = false;
}

void Terminal::scanCommandLine() {
  CommandLine options = korv::scanCommandLine(machine.arguments());
  // Options act as they are met, and the ones that end the program are the last met, so the
  // flags gathered before them stand either way.
  if (options.quietMode) state.quietMode = true;
  if (options.logFileName) settings.logFileName = *options.logFileName;
  switch (options.action) {
    case CommandLineAction::setup:
      features.runSetup();
      machine.halt(0);
    case CommandLineAction::help:
      showHelp();
      machine.halt(0);
    case CommandLineAction::run:
      break;
  }
}

void Terminal::showHelp() {
  for (std::string_view line : commandLineHelp()) screen.writeLine(line);
}

}  // namespace korv
