#pragma once
// The setup screens on a stand-in session: keys and clicks scripted on a timeline, a tenth of a
// second apart, so that each comes while the screen waits for it; snapshots of the screen taken
// between them, while a screen is up.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "session/tests/session_fixture.h"
#include "setup/setup.h"

namespace korv::testing {

class SetupTest : public SessionTest {
 protected:
  SetupTest() {
    session.settings = newConfigSettings(1);
    // The window the setup menu gives its screens: inside the frame.
    screen().setWindow(2, 2, kScreenColumns - 1, kScreenRows - 1);
  }

  // Keys that come at the next step of the timeline.
  void keys(std::string_view text) {
    machine.typeTextAt(step(), text);
  }
  void key(Key k) { machine.typeAt(step(), k); }
  // A left click on a screen row (from 0), released a little later.
  void click(int screenRow) {
    session.state.mousePresent = true;
    machine.setMouseAvailable(true);
    (void)machine.mouse().reset();
    const uint64_t at = step();
    machine.at(at, [this, screenRow] { machine.moveMouse(40, screenRow * 8, 1); });
    machine.at(at + 30 * kMillis, [this, screenRow] { machine.moveMouse(40, screenRow * 8, 0); });
  }
  // The screen as it is at the next step (taken before that step's keys are read).
  void snapshot(VideoMemory& into) {
    machine.at(step(), [this, &into] { into = screen().video(); });
  }

  static std::string rowOf(const VideoMemory& video, int row) {
    std::string text;
    for (int column = 0; column < kScreenColumns; ++column)
      text.push_back(static_cast<char>(video[static_cast<size_t>(((row - 1) * kScreenColumns + column) * 2)]));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  static uint8_t attrOf(const VideoMemory& video, int column, int row) {
    return video[static_cast<size_t>(((row - 1) * kScreenColumns + column - 1) * 2 + 1)];
  }

 private:
  uint64_t step() { return next_ += 100 * kMillis; }
  uint64_t next_ = 0;
};

}  // namespace korv::testing
