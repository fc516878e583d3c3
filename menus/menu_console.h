#pragma once
// What the pull-down menu and the help screens need from the running terminal: its machine (the
// screen they draw into, files), the keys, the mouse buttons, line input, and the terminal's one
// saved screen. The terminal's session implements it over its one wait; tests script it.

#include <cstddef>
#include <functional>
#include <string>

#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace korv {

class Machine;
class Screen;

enum class MenuWake { Key, Button };

class MenuConsole {
 public:
  virtual ~MenuConsole() = default;
  virtual Machine& machine() = 0;
  Screen& screen();

  // Waits until a key waits or a mouse button is down (buttons count only with a mouse present).
  // `pass`, when given, runs once on every pass of the wait, the first before anything is tested:
  // the help screen's animation moves on with it.
  virtual MenuWake waitForKeyOrButton(const std::function<void()>& pass = {}) = 0;
  // Reads a key, waiting for it; an extended key comes whole (character 0 and its scan code).
  virtual Key nextKey() = 0;
  // The mouse driver's buttons and pointer (function 3); no buttons without a mouse.
  virtual MouseState mouse() = 0;
  // Waits until no button is down, and gives the pointer then.
  virtual MouseState waitForRelease() = 0;
  // Line input at the cursor: typed characters echoed, Backspace, Enter ends.
  virtual std::string readLine(size_t maxLength) = 0;

  // The terminal's saved screen (one copy, no nesting).
  virtual void saveScreen() = 0;
  virtual void restoreScreen() = 0;
};

}  // namespace korv
