// The setup menu: the framed screen of entries, the way out with the save question, the port.
#include <cctype>
#include <string>

#include "fastscreens/fast_screen_settings.h"
#include "script/macro_editors.h"
#include "setup/setup.h"
#include "setup/setup_input.h"
#include "setup/setup_save.h"

namespace korv {

namespace {

constexpr int kWhite = 15;
constexpr int kTitleColumn = 33;
constexpr int kEntryColumn = 10;
constexpr uint8_t kFrameTopLeft = 201, kFrameTopRight = 187, kFrameBottomLeft = 200, kFrameBottomRight = 188,
                  kFrameHorizontal = 205, kFrameVertical = 186;

struct MenuEntry {
  int row;  // of the inner area, which is also the screen row from 0 that a click gives
  char letter;
  const char* text;
};

constexpr MenuEntry kEntries[] = {
    {6, 'O', "nline Script configuration"},
    {8, 'M', "acro Editing"},
    {10, 'C', "ommunications port, baud rate, and initialization string"},
    {12, 'F', "astScreen Conifguration"},
    {14, 'A', "djust Korvalin Plus Video"},
    {16, 'T', "ranslate Table editing"},
    {18, 'X', " - Exit to terminal mode"},
};

// Straight into video memory: the text layer would scroll the screen at the last cell.
void drawFrame(Screen& screen, uint8_t attribute) {
  VideoMemory& video = screen.video();
  auto put = [&video, attribute](int column, int row, uint8_t c) {
    const size_t cell = static_cast<size_t>(((row - 1) * kScreenColumns + column - 1) * 2);
    video[cell] = c;
    video[cell + 1] = attribute;
  };
  for (int column = 2; column < kScreenColumns; ++column) {
    put(column, 1, kFrameHorizontal);
    put(column, kScreenRows, kFrameHorizontal);
  }
  for (int row = 2; row < kScreenRows; ++row) {
    put(1, row, kFrameVertical);
    put(kScreenColumns, row, kFrameVertical);
  }
  put(1, 1, kFrameTopLeft);
  put(kScreenColumns, 1, kFrameTopRight);
  put(1, kScreenRows, kFrameBottomLeft);
  put(kScreenColumns, kScreenRows, kFrameBottomRight);
  screen.touch();
}

void drawMenu(Session& session) {
  Screen& screen = session.screen;
  const Settings& settings = session.settings;
  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  screen.textBackground(0);
  screen.textColor(settings.color(ColorItem::setupBorderColor));
  screen.clearWindow();
  drawFrame(screen, screen.textAttr());
  screen.setWindow(2, 2, kScreenColumns - 1, kScreenRows - 1);
  screen.gotoXY(kTitleColumn, 3);
  screen.textColor(kWhite);
  screen.write("Korvalin Setup");
  for (const MenuEntry& entry : kEntries) {
    screen.gotoXY(kEntryColumn, entry.row);
    screen.textColor(settings.color(ColorItem::setupValueColor));
    screen.write(static_cast<uint8_t>(entry.letter));
    screen.textColor(settings.color(ColorItem::setupOptionColor));
    screen.write(entry.text);
  }
  // The clock shows at once rather than at the next second.
  session.state.lastDrawnSecond = -1;
}

char letterForRow(int screenRow) {
  for (const MenuEntry& entry : kEntries)
    if (entry.row == screenRow) return entry.letter;
  return 'X';
}

char readEntry(Session& session) {
  const MenuInput input = idleWait(session);
  blankMenuClock(session);
  if (input.click) {
    waitForRelease(session);
    return letterForRow(input.screenRow);
  }
  const Key key = session.helpers.readKey();
  return static_cast<char>(std::toupper(key.ch));
}

void runEntry(Session& session, SetupRun& run, char letter) {
  switch (letter) {
    case 'O': run.settingsChanged |= editOnlineScripts(session, {}); break;  // triggers recompiled after the run
    case 'M': run.settingsChanged |= editMacros(session); break;
    case 'F': editFastScreenSettings(session, run.settingsChanged); break;
    case 'C': editCommSettings(session, run); break;
    case 'A': editColors(session, run); break;
    case 'T': editTranslateTable(session, run); break;
    default: break;
  }
}

void restoreTerminalWindow(Session& session) {
  session.screen.setWindow(1, session.state.statusBarOn ? 2 : 1, kScreenColumns, kScreenRows);
}

}  // namespace

void askToSave(Session& session, const std::function<SaveResult(const Settings&)>& save, bool& enterPressed) {
  std::string unused;
  session.helpers.statusPrompt("Save changes (Y/N)? ", unused, false);
  const Key answer = session.helpers.readKey();
  enterPressed = answer.ch == 13;
  if (answer.ch != 'Y' && answer.ch != 'y') return;
  const SaveResult result = save(session.settings);
  // The old file is still there and the settings stay in memory: the session goes on.
  if (!result.ok) session.helpers.statusPrompt(result.message, unused, false);
}

void runSetup(Session& session, const SetupExit& exit) {
  SetupRun run;
  Screen& screen = session.screen;
  session.helpers.saveScreen();
  for (;;) {
    drawMenu(session);
    const char letter = readEntry(session);
    if (letter == 'X') break;
    runEntry(session, run, letter);
  }

  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  screen.textBackground(0);
  screen.clearWindow();
  if (run.settingsChanged) {
    bool enterPressed = false;
    askToSave(session, exit.save, enterPressed);
  }

  restoreTerminalWindow(session);
  session.helpers.restoreScreen();
  if (run.portSettingsChanged && exit.reopenPort) {
    session.activePort = session.settings.comPort;
    // Its failures are written at the cursor, in the terminal the user is back in.
    session.reopenPort();
  }
  // The blanker counts from the setup's end, not from the key that opened it.
  session.helpers.resetTicks();
}

void runSetup(Session& session) {
  Machine& machine = session.machine;
  runSetup(session, SetupExit{[&machine](const Settings& settings) { return saveSettings(machine, settings); }});
}

}  // namespace korv
