#include "core/features.h"

#include "core/terminal.h"
#include "dialscreen/dialing_directory.h"
#include "dialscreen/mouse_click.h"
#include "fastscreens/fast_screen_settings.h"
#include "menus/help_files.h"
#include "menus/help_screen.h"
#include "menus/pull_down_menu.h"
#include "menus/session_console.h"
#include "script/macro_editors.h"
#include "script/outside_programs.h"
#include "session/viewing_screens.h"
#include "setup/setup.h"
#include "viewing/print_file.h"
#include "viewing/screen_dump.h"

namespace korv {

Features::Features(Terminal& terminal)
    : tune(terminal.machine.bus(), terminal.machine.speaker(), musicTable),
      fastScreens(terminal),
      scripts(terminal),
      transfers(terminal),
      t_(terminal) {
  // The file picker and the file viewer for the scripts' "@" and wildcard names.
  scripts.pickFileHook = [this](std::string_view mask) -> std::optional<std::string> {
    std::string chosen = t_.prompts.pickFile(mask);
    if (chosen.empty()) return std::nullopt;
    return chosen;
  };
  scripts.viewFileHook = [this](std::string_view name) { viewTextFile(t_, name, mouseQuote()); };
  // Words 0 and 1 of the received words name an automatic upload's file.
  transfers.recentWords = [this] {
    const RecentWords& words = scripts.currentWords();
    return std::pair<std::string, std::string>(words[0], words[1]);
  };
}

void Features::runSetup() { runSetupOption(t_); }

void Features::loadFiles() {
  loadMusicTable(t_.machine, musicTable);
  fastScreens.loadFastScreens();
  transfers.loadUserProtocols();
}

PipelineHooks Features::receiveSteps() {
  PipelineHooks steps;
  // Called after loadFiles: with no screen installed the matcher has nothing to find, so it is no
  // step at all and the received text keeps its short paths.
  if (fastScreens.loaded()) steps.matchFastScreens = [this](uint8_t c) { fastScreens.matchFastScreens(c); };
  // The word matcher's step comes and goes with what it must see (refreshWordMatcherStep).
  // The Zmodem detector's bit is on only while auto-upload is (ZmodemDetector::active).
  steps.zmodemDetect = [this](uint8_t c) { return transfers.zmodemDetect(c); };
  return steps;
}

void Features::settingsLoaded() {
  scripts.matcher.onlineScriptsChanged();
  refreshWordMatcherStep();
}

void Features::switchesChanged() { refreshWordMatcherStep(); }

void Features::refreshWordMatcherStep() {
  const bool wanted = !scripts.matcher.idle();
  if (wanted == t_.pipeline.hasWordMatcher()) return;
  t_.pipeline.setWordMatcher(wanted ? &scripts.matcher : nullptr, &scripts.wordMatcherHost());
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
  if (code == scan::altLetter('G')) {
    editEmulation(t_);
    return true;
  }
  if (code == scan::altLetter('S')) {
    korv::runSetup(t_);
    scripts.matcher.onlineScriptsChanged();  // its O entry may have changed the triggers
    t_.switchesChanged();  // the screens may have changed the settings as a whole
    return true;
  }
  if (code == scan::altLetter('D')) {
    DialScreenHooks dialing;
    dialing.tune = &tune;
    dialing.runScriptFile = [this](const std::string& name) { scripts.runScriptFile(name); };
    runDialingDirectory(t_, dialing);
    return true;
  }
  switch (code) {
    case scan::kAltF1 + 7: t_.helpers.statusMessage(toggleTune(tune, t_.state.musicOn)); return true;
    case scan::kAltF1 + 9: t_.toggleCapture(""); return true;
    case scan::kF10: runMenu(); return true;
    case scan::kHome: {
      SessionConsole console(t_);
      showHelpScreen(console, helpPlacesOf(t_.machine));
      return true;
    }
    case scan::kEnd: runScrollbackViewer(t_, t_.scrollback, mouseQuote()); return true;
    // ASCII download is capture, as Alt-F10 starts it.
    case scan::kPgDn: transfers.pageDown([this] { t_.toggleCapture(""); }); return true;
    case scan::kPgUp: transfers.pageUp(); return true;
    case scan::kIns: transfers.asciiUpload(""); return true;
    default: break;
  }
  SessionPrompts& prompts = t_.prompts;
  if (code == scan::altLetter('F')) {
    scripts.runScriptFile("");
  } else if (code == scan::altLetter('R')) {
    shellToDos(t_);
  } else if (code == scan::altLetter('E')) {
    runEditor(t_);
  } else if (code == scan::altLetter('Q')) {
    runMailReader(t_);
  } else if (code == scan::altLetter('V')) {
    viewTextFile(t_, "", mouseQuote());
  } else if (code == scan::altLetter('L')) {
    dumpScreen(prompts, t_.machine.files(), t_.screen);
  } else if (code == scan::altLetter('P')) {
    (void)printFile(prompts, t_.machine.files(), t_.machine.printer());
  } else {
    return false;
  }
  return true;
}

void Features::runMenu() {
  SessionConsole console(t_);
  MenuFeatures menu;
  menu.showHelp = [this, &console] { showHelpScreen(console, helpPlacesOf(t_.machine)); };
  // Dial and Emulation as their hot keys.
  menu.dial = [this] { (void)hotkey(scan::altLetter('D')); };
  menu.emulation = [this] { (void)hotkey(scan::altLetter('G')); };
  menu.file = [this](FileEntry entry) {
    switch (entry) {
      case FileEntry::View: viewTextFile(t_, "", mouseQuote()); break;
      case FileEntry::ExitToDos:
        // As Alt-X, but from inside the menu, which does not return: the exit path, then the end.
        t_.exitProgram(0);
        t_.machine.halt(0);
      case FileEntry::Edit: runEditor(t_); break;
      case FileEntry::Download: (void)hotkey(scan::kPgDn); break;
      case FileEntry::Upload: (void)hotkey(scan::kPgUp); break;
      case FileEntry::Script: scripts.runScriptFile(""); break;
      case FileEntry::JumpToDos: shellToDos(t_); break;
      default: break;
    }
  };
  menu.setup = [this](SetupEntry entry) {
    // A screen entered from the menu has a run of its own: nothing is saved from here.
    SetupRun run;
    switch (entry) {
      case SetupEntry::Communications: editCommSettings(t_, run); break;
      case SetupEntry::VideoAdjust: editColors(t_, run); break;
      case SetupEntry::TranslateTable: editTranslateTable(t_, run); break;
      case SetupEntry::FastScreenConfig: editFastScreenSettings(t_, run.settingsChanged); break;
      case SetupEntry::Macros: (void)editMacros(); break;
      case SetupEntry::OnlineScripts: (void)editOnlineScripts(); break;
      default: break;
    }
    t_.switchesChanged();  // the screens may have changed the settings as a whole
  };
  menu.flip = [this](MenuToggle toggle) { flip(toggle); };
  menu.statusBarOn = [this] { return t_.state.statusBarOn; };
  runPullDownMenu(console, menu);
}

void Features::flip(MenuToggle toggle) {
  switch (toggle) {
    // The two whose keys show a message flip here as their keys do, without it.
    case MenuToggle::FastMenu: t_.setFastScreensOn(!t_.settings.fastScreensOn); return;
    case MenuToggle::Music: (void)toggleTune(tune, t_.state.musicOn); return;
    default: break;
  }
  // The others through their hot keys themselves.
  static constexpr struct {
    MenuToggle toggle;
    char altLetter;  // or 0, and the Alt-F key's number
    int altF;
  } kKeys[] = {
      {MenuToggle::ChatMode, 'O', 0},     {MenuToggle::OnlineScripts, 'T', 0}, {MenuToggle::DecodeAscii, 0, 2},
      {MenuToggle::WriteAscii, 0, 3},     {MenuToggle::AutoUpload, 0, 4},      {MenuToggle::NoBeep, 0, 5},
      {MenuToggle::StatusBar, 0, 6},      {MenuToggle::Rainbow, 0, 7},         {MenuToggle::QuoteReverse, 0, 9},
      {MenuToggle::Capture, 0, 10},
  };
  for (const auto& key : kKeys) {
    if (key.toggle != toggle) continue;
    t_.hotkeys.extendedKey(key.altLetter != 0 ? scan::altLetter(key.altLetter)
                                              : static_cast<uint8_t>(scan::kAltF1 + key.altF - 1));
    return;
  }
}

void Features::mouseButton() { mouseQuote()(); }

std::function<void()> Features::mouseQuote() {
  return [this] {
    MouseClickHooks mouse;
    mouse.showHelp = [this] {
      SessionConsole console(t_);
      showHelpScreen(console, helpPlacesOf(t_.machine));
    };
    mouseClick(t_, mouse);
  };
}

void Features::shutdown() {
  if (t_.state.musicOn) tune.stopTune();
}

}  // namespace korv
