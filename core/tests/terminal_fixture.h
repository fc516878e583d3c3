#pragma once
// A terminal on the simulated machine with a scripted remote behind COM1 and a SCRIPTS.CFG written
// from settings the test chooses.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "core/terminal.h"
#include "platform/sim/line_script.h"
#include "platform/host/serial_ports.h"
#include "platform/sim/sim_machine.h"

namespace korv::testing {

inline constexpr uint64_t kMillis = 1000;
inline constexpr uint64_t kSecond = 1000 * kMillis;
inline constexpr uint64_t kTickMicros = 54925;  // one timer tick

class TerminalTest : public ::testing::Test {
 protected:
  TerminalTest() { attachLine(machine, 1, line); }

  // Settings of a new configuration with the emulations off, changed by `adjust`.
  void writeSettings(const std::function<void(Settings&)>& adjust = {}) {
    Settings settings = newConfigSettings(1);
    settings.ansiOn = settings.fcolorOn = settings.avatarOn = false;
    settings.modemInit = "ATZ";
    if (adjust) adjust(settings);
    dir.write(kSettingsFileName, formatSettings(settings));
  }

  // Start-up as the program does it, up to the main loop.
  void start(std::vector<std::string> arguments = {}) {
    if (!dir.exists(kSettingsFileName)) writeSettings();
    machine.setArguments(std::move(arguments));
    // The old terminal gives its vectors back before the new one takes them.
    terminal.reset();
    terminal = std::make_unique<Terminal>(machine);
    terminal->startUp();
    line->sent.clear();
  }

  // The whole program with the keys scripted so far; returns the exit code.
  int runProgram(std::vector<std::string> arguments = {}) {
    if (!dir.exists(kSettingsFileName)) writeSettings();
    machine.setArguments(std::move(arguments));
    terminal.reset();
    terminal = std::make_unique<Terminal>(machine);
    return runGuarded(machine, [this] { return terminal->run(); });
  }

  // Received text as the main loop hands it over: in one block.
  void feed(std::string_view bytes) {
    terminal->pipeline.processReceivedText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  // Keys handed straight to the keyboard step, each read and acted on.
  void press(std::string_view keys) {
    machine.typeKeys(keys);
    for (size_t i = 0; i < keys.size(); ++i) terminal->hotkeys.keyboardStep();
  }
  void press(Key key) {
    machine.typeKey(key);
    terminal->hotkeys.keyboardStep();
  }
  static Key alt(char letter) { return Key{0, scan::altLetter(letter)}; }
  static Key extended(uint8_t code) { return Key{0, code}; }

  // Moves time on until the time of day shows the next second (it is kept per tick), then runs the
  // status refresh, which draws the status line once a second.
  void nextSecond() {
    int second = machine.timer().timeOfDay().second;
    while (machine.timer().timeOfDay().second == second) machine.advance(10 * kMillis);
    terminal->status.statusRefresh();
  }

  Screen& screen() { return machine.screen(); }
  // Text of a screen row (from 1) without its trailing blanks.
  std::string row(int r) {
    std::string text = screen().rowText(r);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  TempDir dir;
  SimMachine machine{dir.path()};
  std::shared_ptr<ScriptedLine> line = std::make_shared<ScriptedLine>();
  std::unique_ptr<Terminal> terminal;
};

}  // namespace korv::testing
