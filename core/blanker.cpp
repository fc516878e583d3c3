#include "core/blanker.h"

#include <string>

#include "core/terminal.h"

namespace korv {

namespace {
constexpr int kNoticeTicks = 182;  // the notice moves after about ten seconds
}

bool Blanker::due() const {
  int seconds = t_.settings.blankerSeconds;
  // A negative time-out is taken as off: it would otherwise blank the screen again at every pass.
  return seconds > 0 && t_.state.tickCount > seconds * 18.2;
}

void Blanker::blankerCheck() {
  if (due()) blank();
}

void Blanker::blank() {
  ScreenHelpers& helpers = t_.helpers;
  Screen& screen = t_.screen;
  Keyboard& keyboard = t_.machine.keyboard();
  Random& random = t_.machine.random();

  helpers.saveScreen();
  screen.video().fill(0);
  screen.touch();
  helpers.resetTicks();
  for (int i = 0; i < 3; ++i) helpers.beep();

  std::string notice = "Screen Blanked by Korvalin Plus after " + std::to_string(t_.settings.blankerSeconds) +
                       " second timeout.";
  do {
    int column = 1 + static_cast<int>(random.next(18));
    int row = 1 + static_cast<int>(random.next(25));
    screen.gotoXY(column, row);
    t_.machine.randomize();
    screen.write(notice);
    helpers.waitTicks(kNoticeTicks, true);
    screen.clearWindow();
    // Nothing more can be typed (standard input has ended): stop blanking, so that the main loop
    // ends the program the normal way (logging its exit) instead of blanking forever.
    if (!keyboard.keyPressed() && t_.machine.inputEnded()) break;
  } while (!keyboard.keyPressed());

  // The key that wakes the screen is not meant for the remote system.
  if (keyboard.keyPressed()) {
    keyboard.readKey();
    if (keyboard.keyPressed()) keyboard.readKey();
  }
  helpers.restoreScreen();
  helpers.resetTicks();
}

}  // namespace korv
