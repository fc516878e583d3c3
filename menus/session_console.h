#pragma once
// The menus' console on the running terminal: keys and mouse through the session's one wait, line
// input at the cursor, and the session's one saved screen. While a menu or help screen waits,
// received text stays in the receive ring and the status line and clocks stand still: the menu and
// the help screens are modal.

#include "menus/menu_console.h"

namespace korv {

class Session;

class SessionConsole : public MenuConsole {
 public:
  explicit SessionConsole(Session& session) : session_(session) {}

  Machine& machine() override;
  MenuWake waitForKeyOrButton(const std::function<void()>& pass = {}) override;
  Key nextKey() override;
  MouseState mouse() override;
  MouseState waitForRelease() override;
  std::string readLine(size_t maxLength) override;
  void saveScreen() override;
  void restoreScreen() override;

 private:
  Session& session_;
};

}  // namespace korv
