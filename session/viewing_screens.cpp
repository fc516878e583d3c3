#include "session/viewing_screens.h"

#include "session/session.h"
#include "viewing/file_ice_colours.h"
#include "viewing/screen_dump.h"
#include "viewing/scrollback_buffer.h"
#include "viewing/scrollback_viewer.h"
#include "viewing/text_file_view.h"

namespace korv {

namespace {

// The cursor on the whole screen, which a change of window would otherwise move.
struct CursorPlace {
  explicit CursorPlace(const Screen& screen) : column(screen.cursorColumn()), row(screen.cursorRow()) {}
  // Makes `window` the text window and puts the cursor back where it was.
  void restore(Screen& screen, const TextWindow& window) const {
    screen.setWindow(window.left, window.top, window.right, window.bottom);
    screen.gotoXY(column - window.left + 1, row - window.top + 1);
  }
  int column, row;
};

void waitForRelease(Session& session) {
  Machine& machine = session.machine;
  while (machine.mouse().state().buttons != 0 && !machine.inputEnded()) machine.idle();
}

// Waits for a key and reads it whole (an extended key as 0 and its scan code). With a mouse
// present a button press meanwhile runs `press` (or only waits for its release), then the wait
// goes on. With `statusLine` the status line and its clock run while the key is awaited.
Key nextKey(Session& session, bool statusLine, const MousePress& press = {}) {
  WaitRequest request = WaitRequest().untilKey().untilMouseButton();
  if (statusLine) request.withStatusLine();
  while (session.wait(request) == WaitEnd::mouse) {
    if (press) {
      press();
    } else {
      waitForRelease(session);
    }
  }
  // A key waits, or none can ever come: reading one then ends the program.
  return session.machine.keyboard().readKeyWhole();
}

constexpr int kNotFoundBeeps = 3;

}  // namespace

TextWindow terminalWindow(const Session& session) {
  return TextWindow{1, session.state.statusBarOn ? 2 : 1, kScreenColumns, kScreenRows};
}

void runScrollbackViewer(Session& session, const ScrollbackBuffer& ring, const MousePress& press) {
  SessionPrompts& prompts = session.prompts;
  ScrollbackViewer viewer(session.screen, ring);
  viewer.open();
  for (;;) {
    switch (viewer.handleKey(nextKey(session, false, press))) {
      case ScrollbackCommand::dumpScreen:
        // The whole screen as it is, the viewer's rows included.
        dumpScreen(prompts, session.machine.files(), session.screen);
        viewer.resumeView();
        break;
      case ScrollbackCommand::dumpRing:
        if (dumpWholeRing(prompts, session.machine.files(), ring)) {
          viewer.close(terminalWindow(session));
          return;
        }
        viewer.resumeView();
        break;
      case ScrollbackCommand::leave:
        viewer.close(terminalWindow(session));
        return;
      default:
        break;
    }
  }
}

void viewTextFile(Session& session, std::string_view name, const MousePress& press) {
  Screen& screen = session.screen;
  const uint8_t attribute = screen.textAttr();
  const CursorPlace cursor(screen);
  SessionPrompts& prompts = session.prompts;
  std::string mask(name);
  if (mask.empty()) mask = prompts.ask("View what ASCII/ANSI file? ");
  // Typed or given, the name is the picker's mask: one match is taken at once, a wildcard lists.
  const std::string chosen = prompts.pickFile(mask);
  if (chosen.empty()) {
    cursor.restore(screen, screen.window());
    return;
  }
  ViewedFile file;
  if (!file.open(session.machine.files().resolve(chosen))) {
    for (int i = 0; i < kNotFoundBeeps; ++i) prompts.beep();
    prompts.message("File " + chosen + " not Found!");
    cursor.restore(screen, screen.window());
    return;
  }
  prompts.logEvent("File Viewed: " + chosen);
  session.helpers.saveScreen();
  {
    TextFileView view(screen, session.settings.color(ColorItem::viewerColor));
    const FileIceColours iceColours(view, screen, session.machine.files().resolve(chosen));
    bool atEnd = true;
    uint8_t c = 0;
    while (file.next(c)) {
      const TextFileView::Fed fed = view.feed(c);
      if (fed == TextFileView::Fed::end) break;
      if (fed == TextFileView::Fed::pause) {
        view.showOn(screen);
        if (!view.answer(nextKey(session, true, press))) {
          atEnd = false;
          break;
        }
      }
    }
    if (file.failed()) session.machine.runtimeError(100, "Disk read error reading " + chosen);
    view.finish(atEnd);
    view.showOn(screen);
    if (atEnd) (void)session.machine.keyboard().readLine(screen);
  }
  file.close();
  session.helpers.restoreScreen();
  screen.setTextAttr(attribute);
  cursor.restore(screen, terminalWindow(session));
}

}  // namespace korv
