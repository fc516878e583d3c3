#include "session/session_prompts.h"

#include "session/session.h"
#include "viewing/file_picker.h"

namespace korv {

std::string SessionPrompts::ask(std::string_view question) {
  std::string answer;
  session_.helpers.statusPrompt(question, answer, true);
  return answer;
}

void SessionPrompts::message(std::string_view text) { session_.helpers.statusMessage(text); }

void SessionPrompts::logEvent(std::string_view text) { session_.logEvent(text); }

void SessionPrompts::beep() { session_.helpers.beep(); }

std::string SessionPrompts::pickFile(std::string_view mask) {
  Screen& screen = session_.screen;
  ScreenHelpers& helpers = session_.helpers;
  const uint8_t attribute = screen.textAttr();
  // Where the cursor is on the whole screen: making the terminal window the text window again at
  // the end would leave it at the window's corner.
  const int column = screen.cursorColumn(), row = screen.cursorRow();
  helpers.saveScreen();
  FilePicker picker(session_.machine.files(), mask);
  picker.start(screen);
  while (picker.morePages()) {
    helpers.statusMessage("Page Down for more");
    picker.key(screen, helpers.readKey());
  }
  std::string answer = picker.oneMatch();
  if (picker.listed() != 1) answer = picker.answer(ask("Filename (Enter to exit):"));
  helpers.restoreScreen();
  screen.setTextAttr(attribute);
  const int top = session_.state.statusBarOn ? 2 : 1;
  screen.setWindow(1, top, kScreenColumns, kScreenRows);
  screen.gotoXY(column, row - top + 1);
  return answer;
}

}  // namespace korv
