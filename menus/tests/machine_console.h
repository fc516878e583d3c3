#pragma once
// A MenuConsole on the machine's own keyboard and mouse, for the tests: what the terminal's
// session gives the menus, without the rest of the terminal. Keys are typed into the sim machine,
// mouse presses scheduled on it.
#include <string>

#include "menus/menu_console.h"
#include "platform/sim/sim_machine.h"

namespace korv::testing {

class MachineConsole : public MenuConsole {
 public:
  explicit MachineConsole(SimMachine& machine) : machine_(machine) {}

  Machine& machine() override { return machine_; }
  MenuWake waitForKeyOrButton(const std::function<void()>& pass) override {
    for (;;) {
      if (pass) pass();
      ++passes;
      if (machine_.keyboard().keyPressed()) return MenuWake::Key;
      if (machine_.mouse().present() && machine_.mouse().state().buttons != 0) return MenuWake::Button;
      if (machine_.inputEnded()) machine_.halt(0);
      machine_.idle();
    }
  }
  Key nextKey() override { return machine_.keyboard().readKeyWhole(); }
  MouseState mouse() override { return machine_.mouse().state(); }
  MouseState waitForRelease() override {
    while (machine_.mouse().state().buttons != 0) {
      if (machine_.inputEnded()) machine_.halt(0);
      machine_.idle();
    }
    return machine_.mouse().state();
  }
  std::string readLine(size_t maxLength) override { return machine_.keyboard().readLine(machine_.screen(), maxLength); }
  void saveScreen() override {
    saved = machine_.screen().video();
    ++saves;
  }
  void restoreScreen() override {
    machine_.screen().video() = saved;
    ++restores;
  }

  VideoMemory saved{};
  int saves = 0, restores = 0;
  long passes = 0;

 private:
  SimMachine& machine_;
};

// A press of the left button at a cell (from 0) at `atMicros`, released `holdMicros` later.
inline void clickAt(SimMachine& machine, uint64_t atMicros, int column, int row, uint64_t holdMicros = 1000) {
  machine.at(atMicros, [&machine, column, row] { machine.moveMouse(column * 8, row * 8, 1); });
  machine.at(atMicros + holdMicros, [&machine, column, row] { machine.moveMouse(column * 8, row * 8, 0); });
}

}  // namespace korv::testing
