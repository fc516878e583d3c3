#include "core/features.h"

#include "core/terminal.h"
#include "dialscreen/dialing_directory.h"
#include "dialscreen/mouse_click.h"
#include "setup/setup.h"

namespace korv {

Features::Features(Terminal& terminal)
    : tune(terminal.machine.bus(), terminal.machine.speaker(), musicTable), fastScreens(terminal), t_(terminal) {}

void Features::runSetup() { runSetupOption(t_); }

void Features::loadFiles() {
  loadMusicTable(t_.machine, musicTable);
  fastScreens.loadFastScreens();
}

PipelineHooks Features::receiveSteps() {
  PipelineHooks steps;
  // Called after loadFiles: with no screen installed the matcher has nothing to find, so it is no
  // step at all and the received text keeps its short paths.
  if (fastScreens.loaded()) steps.matchFastScreens = [this](uint8_t c) { fastScreens.matchFastScreens(c); };
  // Still to come, a line each: steps.zmodemDetect, steps.feedWordMatcher.
  return steps;
}

bool Features::hotkey(uint8_t code) {
  if (code >= scan::kAlt1 && code <= scan::kAlt1 + 9) return false;  // the macros, 1 to 10
  if (code == scan::altLetter('G')) {
    editEmulation(t_);
    return true;
  }
  if (code == scan::altLetter('S')) {
    korv::runSetup(t_);
    t_.switchesChanged();  // the screens may have changed the settings as a whole
    return true;
  }
  if (code == scan::altLetter('D')) {
    DialScreenHooks dialing;
    dialing.tune = &tune;
    // TODO(script): the entry's script on connection, `runScriptFile` of script/, once it is there:
    //   dialing.runScriptFile = [this](const std::string& name) { runScriptFile(t_, name); };
    runDialingDirectory(t_, dialing);
    return true;
  }
  switch (code) {
    case scan::kAltF1 + 7: t_.helpers.statusMessage(toggleTune(tune, t_.state.musicOn)); return true;
    case scan::kAltF1 + 9: t_.toggleCapture(""); return true;
    // Still to come, a line each: F10 the menu bar, Home help, End the scrollback viewer, PgUp and
    // PgDn the transfer menus, Ins the ASCII upload, Alt-E the editor, Alt-F a script file, Alt-L
    // the screen dump, Alt-P printing, Alt-Q the mail reader, Alt-R the DOS shell, Alt-V the file
    // viewer.
    default: return false;
  }
}

void Features::mouseButton() {
  MouseClickHooks mouse;
  // TODO(help): the help screen for a press on the top row right of the switches, once it is wired.
  mouseClick(t_, mouse);
}

void Features::shutdown() {
  if (t_.state.musicOn) tune.stopTune();
}

}  // namespace korv
