/*
 * Follows one mouse press until it is dealt with. On the top row it flips a switch or shows the
 * help; elsewhere it copies the screen and loops, reading the mouse, moving the highlight, taking
 * keys and waiting for a change. Release, the directory question and the end of input all leave
 * the loop for the same restore and quoteRelease, while an extended key restores the screen and
 * returns without sending.
 */
#include "dialscreen/mouse_click.h"

#include "config/exec_error.h"
#include "dialscreen/mouse_quote.h"
#include "session/session.h"

namespace korv {

namespace {

MouseState readMouse(Session& s) {
  MouseState mouse;
  s.helpers.mouseRead(mouse.buttons, mouse.x, mouse.y);
  return mouse;
}

// The status line drawn again now rather than at the next second: the switch shows at once.
void redrawStatusLine(Session& s) {
  s.state.lastDrawnSecond = -1;
  s.statusRefresh();
}

// Waits for the release before returning: the main loop calls in while a button is down, so a
// press still held would flip the switch again.
void topRow(Session& s, const MouseClickHooks& hooks, int pixelX) {
  switch (topRowSwitch(pixelX)) {
    case TopRowSwitch::scripts:
      s.settings.scriptsOn = !s.settings.scriptsOn;
      s.switchesChanged();  // the word matcher's step follows scriptsOn
      redrawStatusLine(s);
      break;
    case TopRowSwitch::chatkill:
      s.setChatkill(!s.state.chatkillOn);  // through the setter: a receive step's switch
      redrawStatusLine(s);
      break;
    case TopRowSwitch::help:
      (void)waitForMouseRelease(s);
      if (hooks.showHelp) hooks.showHelp();
      break;
  }
  (void)waitForMouseRelease(s);
}

void saveMacros(Session& s) {
  // A failed save is only reported; the macros in s.settings keep their new text.
  const SaveResult saved = saveSettings(s.machine, s.settings);
  if (!saved.ok) s.helpers.statusMessage(saved.message);
}

}  // namespace

MouseState waitForMouseRelease(Session& s) {
  for (;;) {
    const MouseState mouse = readMouse(s);
    if (mouse.buttons == 0) return mouse;
    if (s.wait(WaitRequest().untilMouseChange(mouse).onInputEnd(InputEnd::endsWait)) == WaitEnd::inputEnded)
      return mouse;
  }
}

void mouseClick(Session& s, const MouseClickHooks& hooks) {
  MouseState mouse = readMouse(s);
  if (pressOnTopRow(mouse.y)) {
    topRow(s, hooks, mouse.x);
    return;
  }
  Screen& screen = s.screen;
  const int column = screen.whereX(), row = screen.whereY();
  const uint8_t attribute = screen.textAttr();
  s.helpers.mouseHide();
  // Copied by value while the pointer is hidden, so that the pointer's own cell is not put back
  // with the screen later.
  const VideoMemory copy = screen.video();
  s.helpers.mouseShow();
  mouse = readMouse(s);
  QuoteSelection selection(mouse.x, mouse.y);
  std::optional<std::string> directoryEntry;
  for (;;) {
    mouse = readMouse(s);
    // Done before the buttons are tested below, so the position read at the release still counts.
    if (selection.moveTo(mouse.x)) {
      selection.highlight(screen.video(), copy);
      screen.touch();
    }
    if (s.machine.keyboard().keyPressed()) {
      const QuoteKey key = quoteKey(s.helpers.readKey());
      if (key.kind == QuoteKey::Kind::askDirectoryEntry) {
        std::string answer;
        s.helpers.statusPrompt(kDirectoryEntryQuestion, answer, true);
        // Set even for an empty answer, which makes quoteRelease start nothing instead of sending
        // the text.
        directoryEntry = std::move(answer);
        break;
      }
      if (key.kind != QuoteKey::Kind::ignore) {
        // An extended key: the selection ends here, without sending; Alt-1 to Alt-0 keep it.
        if (key.kind == QuoteKey::Kind::storeMacro)
          s.settings.macros[static_cast<size_t>(key.macro - 1)] = selection.text(screen);
        saveMacros(s);
        screen.video() = copy;
        screen.touch();
        screen.gotoXY(column, row);
        return;
      }
    }
    if (mouse.buttons == 0) break;
    const WaitEnd end = s.wait(WaitRequest().untilKey().untilMouseChange(mouse).onInputEnd(InputEnd::endsWait));
    // The end of input counts as a release: the quote goes out as selected so far.
    if (end == WaitEnd::inputEnded) break;
  }

  // The window has to be back before the gotoXY at the end, whose position is relative to it.
  screen.setWindow(1, s.state.statusBarOn ? 2 : 1, kScreenColumns, kScreenRows);
  screen.video() = copy;
  screen.touch();
  screen.setTextAttr(attribute);
  // The text is read from the screen, so the copy must be back first; otherwise whatever the
  // question left on the row could end up in the quote.
  const QuoteRelease release = quoteRelease(selection.text(screen), s.state.quoteReverseOn, directoryEntry);
  switch (release.kind) {
    case QuoteRelease::Kind::send: s.serial.sendString(release.text); break;
    case QuoteRelease::Kind::ringbook: {
      s.helpers.saveScreen();
      const ProgramResult result = s.machine.runProgram(release.program.program, release.program.commandLine);
      reportExecError(s.machine, result);
      s.helpers.restoreScreen();
      break;
    }
    case QuoteRelease::Kind::nothing: break;
  }
  screen.gotoXY(column, row);
}

}  // namespace korv
