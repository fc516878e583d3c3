// The communications screen: twelve items, each changed by its number.
#include <cctype>
#include <string>

#include "setup/menu_choice.h"
#include "setup/number_text.h"
#include "setup/setup.h"
#include "setup/setup_input.h"

namespace korv {

namespace {

// Item k stands on window row k + 3, since draw leaves three empty rows above the list; draw,
// clicks and typed input all rely on this.
constexpr int kFirstItemRow = 4;
constexpr int kItemCount = 12;
constexpr int kPromptColor = 11;
constexpr int kAnswerColor = 13;
// Item 4 is read by editStopBits at this column, not through the table, so a longer label needs
// this changed too.
constexpr int kStopBitsColumn = 23;

const char* parityName(Parity parity) {
  switch (parity) {
    case Parity::None: return "None";
    case Parity::Even: return "Even";
    case Parity::Odd: return "Odd";
    case Parity::Space: return "Space";
    case Parity::Mark: return "Mark";
  }
  return "None";
}

struct Item {
  const char* label;
  // One past the label's length, so typing begins where the value is shown: the baud rate label
  // has 22 characters, hence 23.
  int inputColumn;  // 0: no line input
};

constexpr Item kItems[kItemCount] = {
    {"1) Current baud rate: ", 23},
    {"2) Current Communications port: ", 33},
    {"3) Current Parity: ", 0},
    {"4) Current Stop Bits: ", 23},
    {"5) Current Modem Init string: ", 31},
    {"6) Current Download directory: ", 32},
    {"7) Current Upload directory: ", 30},
    {"8) Modem Dialing Prefix: ", 26},
    {"9) AutoUpload Default: ", 0},
    {"10) Attention beep tone (Hz): ", 31},
    {"11) Dialing timeout (seconds): ", 32},
    {"12) Log filename: ", 19},
};

std::string shownValue(const Settings& s, int item) {
  switch (item) {
    case 1: return std::to_string(s.baudRate);
    case 2: return std::to_string(s.comPort);
    case 3: return parityName(s.parity);
    case 4: return s.stopBits == StopBits::Two ? "2" : "1";
    case 5: return s.modemInit;
    case 6: return s.downloadDir;
    case 7: return s.uploadDir;
    case 8: return s.dialPrefix;
    case 9: return s.autoUpload ? "ON" : "OFF";
    case 10: return std::to_string(s.beepToneHz);
    case 11: return std::to_string(s.dialTimeoutSeconds);
    case 12: return s.logFileName.empty() ? "(Currently disabled)" : s.logFileName;
    default: return {};
  }
}

void draw(Session& session) {
  Screen& screen = session.screen;
  const Settings& s = session.settings;
  screen.clearWindow();
  for (int i = 0; i < 3; ++i) screen.writeLine();
  for (int item = 1; item <= kItemCount; ++item) {
    screen.textColor(s.color(ColorItem::setupOptionColor));
    screen.write(kItems[item - 1].label);
    screen.textColor(s.color(ColorItem::setupValueColor));
    screen.write(shownValue(s, item));
    screen.writeLine();
  }
  for (int i = 0; i < 3; ++i) screen.writeLine();
  screen.textColor(kPromptColor);
  screen.write("Change which (0 to quit)? ");
}

// The item chosen, 0 to leave, or another number that only redraws.
int readChoice(Session& session) {
  const MenuInput input = idleWait(session);
  if (!input.click) return readMenuChoice(session, true);
  waitForRelease(session);
  // A click on row 8 gives 8 - 4 + 1 = 5, the modem init string. Row 3 would give 0, which leaves
  // the screen, so the range check below turns it into kNoMenuChoice.
  const int item = windowRow(session, input.screenRow) - kFirstItemRow + 1;
  // A row without an item does nothing: the screen is drawn again and the question stays.
  return item >= 1 && item <= kItemCount ? item : kNoMenuChoice;
}

// The typed line of an item, read at its input column; empty keeps the value.
std::string readItemLine(Session& session, int item) {
  Screen& screen = session.screen;
  screen.gotoXY(kItems[item - 1].inputColumn, kFirstItemRow + item - 1);
  // The wait comes before the clearing, so the old value stays in view until the user starts
  // typing.
  idleWaitForKey(session);
  // The texts 5, 6 and 7 are typed over the value shown; the others start on a cleared row.
  if (item != 5 && item != 6 && item != 7) screen.clearToEndOfRow();
  return readSettingLine(session);
}

// Handles items 1, 2, 10 and 11. A valid number marks the settings as changed even when it equals
// the old one.
void editNumber(Session& session, SetupRun& run, int item, const std::string& text) {
  Settings& s = session.settings;
  int32_t value = 0;
  const bool valid = parseSettingNumber(text, value);
  // A text that is no number stores 0, as the original conversion did, but marks nothing.
  switch (item) {
    case 1: s.baudRate = static_cast<uint16_t>(value); break;
    case 2: s.comPort = static_cast<uint16_t>(value); break;
    case 10: s.beepToneHz = static_cast<int16_t>(value); break;
    case 11: s.dialTimeoutSeconds = static_cast<int16_t>(value); break;
    default: return;
  }
  if (!valid) return;
  run.settingsChanged = true;
  // Baud rate and port number also raise the port flag; the beep tone and the dialing timeout do
  // not.
  if (item == 1 || item == 2) run.portSettingsChanged = true;
}

void editDirectory(SetupRun& run, std::string& directory, const std::string& text) {
  if (text != directory) run.settingsChanged = true;
  directory = text;
  // A text holds at most 255 characters: a full one has no room for the backslash.
  if (directory.back() != '\\' && directory.size() < kMaxTextLength) directory.push_back('\\');
}

// Serves the items that take a typed line, which are all but 3, 4 and 9. Enter alone keeps the old
// value and marks nothing.
void editLine(Session& session, SetupRun& run, int item) {
  const std::string text = readItemLine(session, item);
  if (text.empty()) return;
  Settings& s = session.settings;
  switch (item) {
    case 5:
      if (text != s.modemInit) run.settingsChanged = true;
      s.modemInit = text;
      break;
    case 6: editDirectory(run, s.downloadDir, text); break;
    case 7: editDirectory(run, s.uploadDir, text); break;
    case 8:
      s.dialPrefix = text;
      run.settingsChanged = true;
      break;
    case 12:
      // The log opened at start-up stays in use; the new name counts from the next start.
      s.logFileName = text;
      run.settingsChanged = true;
      break;
    default: editNumber(session, run, item, text); break;
  }
}

void editParity(Session& session, SetupRun& run) {
  session.screen.write("New Parity? (None <8 bit>, Even, Odd, Space, Mark) ");
  idleWaitForKey(session);
  const Key key = session.helpers.readKey();
  switch (std::toupper(key.ch)) {
    case 'N': session.settings.parity = Parity::None; break;
    case 'E': session.settings.parity = Parity::Even; break;
    case 'O': session.settings.parity = Parity::Odd; break;
    case 'S': session.settings.parity = Parity::Space; break;
    case 'M': session.settings.parity = Parity::Mark; break;
    default: break;
  }
  // Any key gets here, so even one that names no parity marks both flags and leaves the parity as
  // it was.
  run.settingsChanged = run.portSettingsChanged = true;
}

void editStopBits(Session& session, SetupRun& run) {
  Screen& screen = session.screen;
  screen.gotoXY(kStopBitsColumn, kFirstItemRow + 3);
  idleWaitForKey(session);
  screen.clearToEndOfRow();
  // One key answers without Enter; keys other than 1, 2, Enter, space and 0 are passed over.
  for (;;) {
    const uint8_t c = session.helpers.readKey().ch;
    if (c == '1') {
      session.settings.stopBits = StopBits::One;
      run.settingsChanged = run.portSettingsChanged = true;
      return;
    }
    if (c == '2') {
      // Choosing 2 again marks nothing, whereas 1 above marks both flags whatever was set before.
      if (session.settings.stopBits != StopBits::Two) run.settingsChanged = run.portSettingsChanged = true;
      session.settings.stopBits = StopBits::Two;
      return;
    }
    // These leave the value alone; the cleared row is filled again by the next draw.
    if (c == 13 || c == ' ' || c == '0') return;
  }
}

}  // namespace

void editCommSettings(Session& session, SetupRun& run) {
  Screen& screen = session.screen;
  for (;;) {
    // Numbers the branches below do not know, such as 13 or kNoMenuChoice, come back here and only
    // redraw.
    draw(session);
    const int choice = readChoice(session);
    screen.textColor(kAnswerColor);
    // Moves to the row below the question, where editParity writes its own.
    screen.writeLine();
    if (choice == 0) return;
    if (choice == 3) {
      editParity(session, run);
    } else if (choice == 4) {
      editStopBits(session, run);
    } else if (choice == 9) {
      // This switch goes through the session's setter, while the other items write the settings
      // field directly.
      session.setAutoUpload(!session.settings.autoUpload);
      run.settingsChanged = true;
    } else if (choice >= 1 && choice <= kItemCount) {
      editLine(session, run, choice);
    }
  }
}

}  // namespace korv
