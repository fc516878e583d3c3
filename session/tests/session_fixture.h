#pragma once
// A stand-in session on the simulated machine with a scripted remote behind COM1, the port open
// and the terminal window under the status row: what a feature's test that links only session
// starts from.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/sim/line_script.h"
#include "platform/host/serial_ports.h"
#include "platform/sim/sim_machine.h"
#include "session/stand_in_session.h"

namespace korv::testing {

inline constexpr uint64_t kMillis = 1000;
inline constexpr uint64_t kSecond = 1000 * kMillis;
inline constexpr uint64_t kTickMicros = 54925;  // one timer tick

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    attachLine(machine, 1, line);
    session.reopenPort();
    screen().setWindow(1, 2, kScreenColumns, kScreenRows);
  }

  // Text at the cursor, as received text reaches the stand-in's screen.
  void feed(std::string_view text) { screen().write(text); }
  Screen& screen() { return machine.screen(); }
  // Text of a screen row (from 1) without its trailing blanks.
  std::string row(int r) {
    std::string text = screen().rowText(r);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  TempDir dir;
  SimMachine machine{dir.path()};
  std::shared_ptr<ScriptedLine> line = std::make_shared<ScriptedLine>();
  StandInSession session{machine};
};

}  // namespace korv::testing
