// A mouse press on the terminal screen over a stand-in session: the quote's inverted cells and
// the text sent, stored as a macro, or handed to the directory editor; the top row's switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "dialscreen/mouse_click.h"
#include "session/tests/session_fixture.h"

namespace korv::testing {
namespace {

constexpr int kRow = 5;  // the cell row (from 0) of the text
constexpr uint8_t kAttr = 0x1E;

int px(int cell) { return cell * 8 + 3; }  // a pixel inside the cell

class MouseClickTest : public SessionTest {
 protected:
  MouseClickTest() {
    machine.setMouseAvailable(true);
    session.state.mousePresent = session.helpers.mouseReset();
    screen().gotoXY(1, kRow);  // row 6 of the screen, one below the text
    screen().setTextAttr(kAttr);
    screen().write("Call 555-1234 now, ABC end");
    screen().gotoXY(7, 10);
    screen().setTextAttr(0x07);
  }

  // The button goes down on `from`, the pointer moves to `to` after 100 ms, the button comes up
  // after 200 ms; `during` runs at 150 ms, with the button down.
  void drag(int from, int to, const std::function<void()>& during = {}) {
    const uint64_t now = machine.nowMicros();
    machine.moveMouse(px(from), px(kRow), 1);
    machine.at(now + 100 * kMillis, [this, to] { machine.moveMouse(px(to), px(kRow), 1); });
    if (during) machine.at(now + 150 * kMillis, during);
    machine.at(now + 200 * kMillis, [this, to] { machine.moveMouse(px(to), px(kRow), 0); });
    mouseClick(session, hooks);
    // What was still to come (a release after the selection ended on a key) comes before the
    // next press.
    if (machine.nowMicros() < now + 300 * kMillis) machine.advance(now + 300 * kMillis - machine.nowMicros());
  }

  MouseClickHooks hooks;
};

TEST_F(MouseClickTest, TheQuoteSentStoredOrHandedToTheEditor) {
  struct Case {
    const char* name;
    int from, to;
    bool reverse;
    std::string keys;    // typed at 150 ms, the button still down
    Key extended;        // an extended key at 150 ms (scan 0: none)
    std::string answer;  // typed 100 ms later: the answer to D's question
    std::string sent, macro3;
    std::string ringbook;  // the editor's command line
  } cases[] = {
      {"one cell without moving", 5, 5, false, "", {}, "", "5", "", ""},
      {"a drag over the number", 5, 12, false, "", {}, "", "555-1234", "", ""},
      {"a drag left of the start keeps the start cell", 9, 2, false, "", {}, "", "1", "", ""},
      {"QuoteReverse", 19, 21, true, "", {}, "", "CBA", "", ""},
      {"ordinary keys other than D are ignored", 19, 21, false, "xy", {}, "", "ABC", "", ""},
      {"Alt-3 stores macro 3 and sends nothing", 5, 12, false, "", {0, scan::kAlt1 + 2}, "", "", "555-1234", ""},
      {"D 12 through the editor", 5, 12, false, "D", {}, "12\r", "", "", "12 555-1234"},
      // No entry given: the selected text would be the editor's first argument, so nothing starts.
      {"D and an empty answer starts nothing", 5, 12, false, "D", {}, "\r", "", "", ""},
  };
  for (const Case& c : cases) {
    line->sent.clear();
    session.settings.macros = {};
    session.state.quoteReverseOn = c.reverse;
    std::string ringbook;
    machine.onProgram("RINGBOOK.EXE", [&ringbook](const std::string& commandLine, SimMachine&) {
      ringbook = commandLine;
      return 0;
    });
    const VideoMemory before = screen().video();
    uint8_t selectedAttr = 0, afterAttr = 0;
    drag(c.from, c.to, [&] {
      selectedAttr = screen().attrAt(c.from + 1, kRow + 1);
      afterAttr = screen().attrAt(std::max(c.from, c.to) + 2, kRow + 1);
      machine.typeKeys(c.keys);
      if (c.extended.scan != 0) machine.typeKey(c.extended);
      if (!c.answer.empty()) machine.typeTextAt(machine.nowMicros() + 100 * kMillis, c.answer);
    });
    EXPECT_EQ(selectedAttr, static_cast<uint8_t>(~kAttr & 0x7F)) << c.name;
    EXPECT_EQ(afterAttr, kAttr) << c.name;
    EXPECT_EQ(line->sent, c.sent) << c.name;
    EXPECT_EQ(session.settings.macros[2], c.macro3) << c.name;
    EXPECT_EQ(dir.exists("SCRIPTS.CFG"), !c.macro3.empty()) << c.name;
    EXPECT_EQ(ringbook, c.ringbook) << c.name;
    // The screen and the cursor as they were.
    EXPECT_TRUE(std::equal(before.begin() + 2 * kScreenColumns, before.end(),
                           screen().video().begin() + 2 * kScreenColumns))
        << c.name;
    EXPECT_EQ(screen().whereX(), 7) << c.name;
    EXPECT_EQ(screen().whereY(), 10) << c.name;
    std::remove(dir.file("SCRIPTS.CFG").c_str());
  }
}

TEST_F(MouseClickTest, TheTopRowSwitchesAndTheHelpAfterTheRelease) {
  int helpShown = 0;
  int buttonsAtHelp = -1;
  hooks.showHelp = [&] {
    ++helpShown;
    buttonsAtHelp = machine.mouse().state().buttons;
  };
  auto press = [this](int column) {
    machine.moveMouse(px(column), 3, 1);
    machine.at(machine.nowMicros() + 100 * kMillis, [this, column] { machine.moveMouse(px(column), 3, 0); });
    mouseClick(session, hooks);
  };
  const bool scripts = session.settings.scriptsOn, chatkill = session.state.chatkillOn;
  press(5);
  EXPECT_NE(session.settings.scriptsOn, scripts);
  EXPECT_EQ(session.statusRefreshes, 1);
  press(20);
  EXPECT_NE(session.state.chatkillOn, chatkill);
  EXPECT_EQ(helpShown, 0);
  press(40);
  EXPECT_EQ(helpShown, 1);
  EXPECT_EQ(buttonsAtHelp, 0);
  EXPECT_EQ(session.settings.scriptsOn, !scripts);
  EXPECT_TRUE(line->sent.empty());
}

}  // namespace
}  // namespace korv::testing
