#include "core/features.h"

#include "core/terminal.h"
#include "script/macro_editors.h"
#include "script/outside_programs.h"

namespace korv {

Features::Features(Terminal& terminal)
    : tune(terminal.machine.bus(), terminal.machine.speaker(), musicTable), scripts(terminal), t_(terminal) {
  // The file picker and the file viewer (viewing/) are given to the scripts here once their
  // screens are on the session: scripts.pickFileHook, scripts.viewFileHook.
}

void Features::runSetup() {}

void Features::loadFiles() {
  loadMusicTable(t_.machine, musicTable);
}

void Features::settingsLoaded() {
  scripts.matcher.onlineScriptsChanged();
  refreshWordMatcherStep();
}

void Features::switchesChanged() { refreshWordMatcherStep(); }

void Features::refreshWordMatcherStep() {
  PipelineHooks hooks = t_.pipeline.hooks();
  const bool wanted = !scripts.matcher.idle();
  if (wanted == static_cast<bool>(hooks.feedWordMatcher)) return;
  if (wanted) {
    hooks.feedWordMatcher = [this](uint8_t c) { scripts.feedWordMatcher(c); };
  } else {
    hooks.feedWordMatcher = nullptr;
  }
  t_.pipeline.setHooks(std::move(hooks));
}

bool Features::editMacros() { return korv::editMacros(t_); }

bool Features::editOnlineScripts() {
  const bool changed = korv::editOnlineScripts(t_, [this] { scripts.matcher.onlineScriptsChanged(); });
  refreshWordMatcherStep();
  return changed;
}

bool Features::hotkey(uint8_t code) {
  if (code >= scan::kAlt1 && code <= scan::kAlt1 + 9) {  // the macros, 1 to 10
    scripts.runMacroKey(code - scan::kAlt1 + 1);
    return true;
  }
  switch (code) {
    case scan::kAltF1 + 7: t_.helpers.statusMessage(toggleTune(tune, t_.state.musicOn)); return true;
    // Still to come, a line each: F10 the menu bar, Home help, End the scrollback viewer, PgUp and
    // PgDn the transfer menus, Ins the ASCII upload, Alt-F10 capture, Alt-D the dialing
    // directory, Alt-G the emulation toggles, Alt-L the screen dump, Alt-P printing, Alt-S setup,
    // Alt-V the file viewer.
    default: break;
  }
  if (code == scan::altLetter('F')) {
    scripts.runScriptFile("");
  } else if (code == scan::altLetter('R')) {
    shellToDos(t_);
  } else if (code == scan::altLetter('E')) {
    runEditor(t_);
  } else if (code == scan::altLetter('Q')) {
    runMailReader(t_);
  } else {
    return false;
  }
  return true;
}

void Features::mouseButton() {}

void Features::shutdown() {
  if (t_.state.musicOn) tune.stopTune();
}

}  // namespace korv
