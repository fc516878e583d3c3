#include "core/features.h"

#include "core/terminal.h"
#include "dialscreen/dialing_directory.h"
#include "dialscreen/mouse_click.h"
#include "setup/setup.h"

namespace korv {

Features::Features(Terminal& terminal)
    : tune(terminal.machine.bus(), terminal.machine.speaker(), musicTable), transfers(terminal), t_(terminal) {
  // TODO(words): words 0 and 1 of the received-word matcher name an automatic upload's file, once
  // the matcher is part of the terminal:
  //   transfers.recentWords = [this] { return std::pair{words.word(0), words.word(1)}; };
}

void Features::runSetup() { runSetupOption(t_); }

void Features::loadFiles() {
  loadMusicTable(t_.machine, musicTable);
  transfers.loadUserProtocols();
}

PipelineHooks Features::receiveSteps() {
  PipelineHooks steps;
  // The detector's bit is on only while auto-upload is (ZmodemDetector::active).
  steps.zmodemDetect = [this](uint8_t c) { return transfers.zmodemDetect(c); };
  // Still to come, a line each: steps.matchFastScreens, steps.feedWordMatcher.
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
    // ASCII download is capture, as Alt-F10 starts it.
    case scan::kPgDn: transfers.pageDown([this] { t_.toggleCapture(""); }); return true;
    case scan::kPgUp: transfers.pageUp(); return true;
    case scan::kIns: transfers.asciiUpload(""); return true;
    // Still to come, a line each: F10 the menu bar, Home help, End the scrollback viewer, Alt-E the
    // editor, Alt-F a script file, Alt-L the screen dump, Alt-P printing, Alt-Q the mail reader,
    // Alt-R the DOS shell, Alt-V the file viewer.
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
