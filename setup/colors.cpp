// The colour screen: the ten colours of the settings and the blanker's time-out.
#include <string>

#include "setup/menu_choice.h"
#include "setup/number_text.h"
#include "setup/setup.h"
#include "setup/setup_input.h"

namespace korv {

namespace {

constexpr int kWhite = 15;
constexpr int kSampleCount = 15;
constexpr int kMenuColumn = 20;
constexpr int kQuestionColumn = 6;
constexpr int kBlankerItem = 11;
// The colours a choice may store: 16 is black with the blink bit.
constexpr int kHighestColor = 16;

constexpr const char* kColorTexts[kColorCount] = {
    "1> Status Bar Background",
    "2> Fast Type",
    "3> Clocks",
    "4> Help Screens",
    "5> Online information background",
    "6> Online information foreground",
    "7> Scrollback and file viewing",
    "8> Options in Setup",
    "9> Settings in Setup",
    "10> Border in Setup",
};

// Items 1 and 5 are background colours, of which the screen has only eight.
bool isBackground(int item) { return item == 1 || item == 5; }

void draw(Session& session) {
  Screen& screen = session.screen;
  const Settings& s = session.settings;
  screen.textBackground(0);
  screen.clearWindow();
  screen.textColor(kWhite);
  screen.gotoXY(24, 2);
  screen.write("Korvalin Plus Color Configuration");
  for (int color = 1; color <= kSampleCount; ++color) {
    screen.gotoXY(1, color + 3);
    screen.textColor(color);
    screen.write("Color " + std::to_string(color));
  }
  screen.gotoXY(kMenuColumn, 3);
  screen.textColor(kWhite);
  screen.write("[0] to Exit to setup menu.");
  for (int item = 1; item <= kColorCount; ++item) {
    screen.gotoXY(kMenuColumn, item + 3);
    const int16_t color = s.colors[static_cast<size_t>(item - 1)];
    if (isBackground(item)) {
      screen.textColor(kWhite);
      screen.textBackground(color);
    } else {
      screen.textColor(color);
    }
    screen.write(kColorTexts[item - 1]);
    screen.textBackground(0);
  }
  screen.gotoXY(kMenuColumn, 14);
  screen.textColor(kWhite);
  if (s.blankerSeconds != 0) {
    screen.write("11> Screen Blanker Timeout: " + std::to_string(s.blankerSeconds) + " seconds.");
  } else {
    screen.write("11> Screen Blanker (Currently Disabled)");
  }
}

// A choice by key or by a click on a row: the row of item or sample k gives k.
int readChoice(Session& session) {
  const MenuInput input = idleWait(session);
  if (!input.click) return readMenuChoice(session, true);
  waitForRelease(session);
  return windowRow(session, input.screenRow) - 3;
}

void changeColor(Session& session, int item) {
  Screen& screen = session.screen;
  screen.gotoXY(kQuestionColumn, 22);
  screen.write("Change to which color (0-16)?: ");
  int color = readChoice(session);
  if (color < 0 || color > kHighestColor) return;
  if (isBackground(item) && color >= 8) color -= 8;
  session.settings.colors[static_cast<size_t>(item - 1)] = static_cast<int16_t>(color);
}

void changeBlanker(Session& session) {
  Screen& screen = session.screen;
  screen.gotoXY(kQuestionColumn, 22);
  screen.write("Blank out in how many seconds?: ");
  const int column = screen.whereX(), row = screen.whereY();
  for (;;) {
    idleWaitForKey(session);
    std::string text = readSettingLine(session);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.find_first_not_of(' ') == std::string::npos) {
      // Blank input is passed over until a number comes, on the same row.
      screen.gotoXY(column, row);
      screen.clearToEndOfRow();
      continue;
    }
    int32_t seconds = 0;
    // Anything else that is not a time-out keeps the old one: the question is left, as Enter
    // alone cannot leave it. A negative time-out would blank the screen at once after every key.
    if (parseSettingNumber(text, seconds) && seconds >= 0 && seconds <= INT16_MAX)
      session.settings.blankerSeconds = static_cast<int16_t>(seconds);
    return;
  }
}

}  // namespace

void editColors(Session& session, SetupRun& run) {
  Screen& screen = session.screen;
  for (;;) {
    draw(session);
    screen.gotoXY(kQuestionColumn, 21);
    screen.textColor(kWhite);
    screen.write("Change which (1-12, 0 to quit)?: ");
    const int choice = readChoice(session);
    if (choice == 0) return;
    // Even a choice that changes nothing counts as an edit.
    run.settingsChanged = true;
    if (choice >= 1 && choice <= kColorCount) {
      changeColor(session, choice);
    } else if (choice == kBlankerItem) {
      changeBlanker(session);
    }
  }
}

}  // namespace korv
