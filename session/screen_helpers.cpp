/*
 * Draws the prompts, the menu clock and the saved screen on the machine's text screen, and passes
 * keys, mouse and speaker through from the same machine. Prompts and beeps pause through the
 * session's wait, which itself calls back here for resetTicks and menuClock. All these pauses
 * count on the one tickCount in the terminal state, so a timed wait started inside another would
 * restart the outer one's count.
 */
#include "session/screen_helpers.h"

#include <algorithm>
#include <cstring>

#include "session/session.h"
#include "session/status_text.h"

namespace korv {

namespace {
// Row 1 and the first byte of row 2: what a prompt overwrites and gives back.
constexpr size_t kPromptSaveBytes = 161;
constexpr int kPromptTicks = 30;  // shown while tickCount is at most 30: 31 ticks, about 1.7 s
constexpr int kBeepTicks = 4;
constexpr int kMenuClockColumn = 68;
constexpr int kWhite = 15;
}  // namespace

ScreenHelpers::ScreenHelpers(Session& session)
    : session_(session), machine_(session.machine), state_(session.state), settings_(session.settings) {}

void ScreenHelpers::saveScreen() {
  Screen& screen = machine_.screen();
  image_.attribute = screen.textAttr();
  image_.column = screen.whereX();
  image_.row = screen.whereY();
  // The mouse cursor would be copied with the cells otherwise.
  mouseHide();
  image_.cells = screen.video();
  mouseShow();
}

void ScreenHelpers::restoreScreen() {
  Screen& screen = machine_.screen();
  screen.video() = image_.cells;
  screen.touch();
  // Column and row count from the window's corner, so the cursor returns to its old cell only if
  // the window is the one that was set at the save.
  screen.gotoXY(image_.column, image_.row);
  screen.setTextAttr(image_.attribute);
}

void ScreenHelpers::statusPrompt(std::string_view message, std::string& buffer, bool withInput) {
  Screen& screen = machine_.screen();
  uint8_t attribute = screen.textAttr();
  int column = screen.whereX(), row = screen.whereY();

  std::array<uint8_t, kPromptSaveBytes> saved{};
  // Without input and with the status bar on, nothing is saved: the message stays on row 1, which
  // is outside the terminal window.
  bool keepRow = withInput || !state_.statusBarOn;
  if (keepRow) std::memcpy(saved.data(), screen.video().data(), kPromptSaveBytes);

  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  screen.gotoXY(1, 1);
  screen.textColor(settings_.color(ColorItem::messageForeground));
  screen.textBackground(settings_.color(ColorItem::messageBackground));
  screen.clearToEndOfRow();
  screen.gotoXY(1, 1);
  screen.write(message.substr(0, kChatLineLimit));
  screen.write("  ");

  // The key that ends this wait stays unread, so with input it is the first one readLine gets.
  waitTicks(kPromptTicks, true);

  if (withInput) buffer = machine_.keyboard().readLine(screen, kChatLineLimit);

  // The window must be back before the cursor, whose saved position is relative to it: row 6 under
  // the status bar is screen row 7.
  if (state_.statusBarOn) screen.setWindow(1, 2, kScreenColumns, kScreenRows);
  if (keepRow) {
    std::memcpy(screen.video().data(), saved.data(), kPromptSaveBytes);
    screen.touch();
  }
  screen.gotoXY(column, row);
  screen.setTextAttr(attribute);
  resetTicks();
}

void ScreenHelpers::statusMessage(std::string_view message) {
  // Callers without input hand over the chat line as scratch; it is never changed.
  statusPrompt(message, state_.chatLine, false);
}

Key ScreenHelpers::readKey() {
  Keyboard& keyboard = machine_.keyboard();
  uint8_t ch = keyboard.readKey();
  if (ch != 0) return Key{ch, 0};
  // A zero announces an extended key. Its scan code has to be read at once, or the next reader
  // would take it for a character.
  return Key{0, keyboard.readKey()};
}

void ScreenHelpers::beep() {
  Speaker& speaker = machine_.speaker();
  speaker.sound(settings_.beepToneHz);
  // Until tickCount reaches 4: the wait ends once it exceeds 3.
  (void)session_.wait(WaitRequest().forTicks(kBeepTicks - 1));
  speaker.noSound();
}

bool ScreenHelpers::fileExists(std::string_view name) const { return machine_.files().exists(name); }

std::string ScreenHelpers::grabText(int first, int last, int row) const {
  std::string text;
  if (first > last || first < 0 || row < 0) return text;
  const VideoMemory& video = machine_.screen().video();
  int cells = kScreenColumns * kScreenRows;
  // A last column above 79 runs on into the following rows, and the end of the screen cuts the
  // text off: row 24 with 0 to 200 starts at cell 1920 and stops after 1999. Each cell is two
  // bytes, the character first.
  for (int cell = row * kScreenColumns + first; cell <= row * kScreenColumns + last && cell < cells; ++cell)
    text.push_back(static_cast<char>(video[static_cast<size_t>(cell) * 2]));
  return text;
}

void ScreenHelpers::setVideoMode(int mode) {
  if (mode != 3) return;  // the suite only ever asks for 80x25 colour text
  Screen& screen = machine_.screen();
  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  screen.setTextAttr(0x07);
  screen.clearWindow();
}

// The driver itself remembers whether the first reset found a mouse and ignores later calls
// when it did not.
bool ScreenHelpers::mouseReset() { return machine_.mouse().reset(); }
void ScreenHelpers::mouseShow() { machine_.mouse().show(); }
void ScreenHelpers::mouseHide() { machine_.mouse().hide(); }
void ScreenHelpers::mouseRead(int& buttons, int& x, int& y) { machine_.mouse().read(buttons, x, y); }

void ScreenHelpers::resetTicks() {
  InterruptsDisabled guard(machine_.bus());
  state_.tickCount = 0;
}

void ScreenHelpers::waitTicks(int ticks, bool untilKey) {
  WaitRequest request;
  // With ticks set, wait clears tickCount itself and ends once the count exceeds the number: 30
  // ends on the 31st tick.
  request.forTicks(ticks);
  if (untilKey) request.untilKey();
  (void)session_.wait(request);
}

void ScreenHelpers::menuClock() {
  Screen& screen = machine_.screen();
  int column = screen.whereX(), row = screen.whereY();
  DosTime now = machine_.timer().timeOfDay();
  // Waits call this on each pass, so it draws only when the second differs from the last one
  // drawn; the initial -1 makes the first call draw.
  if (now.second != state_.lastDrawnSecond) {
    screen.gotoXY(kMenuClockColumn, 2);
    screen.textColor(settings_.color(ColorItem::clockColor));
    screen.write(clockText(now));
    state_.lastDrawnSecond = now.second;
  }
  screen.gotoXY(column, row);
  screen.textColor(kWhite);
}

}  // namespace korv
