#pragma once
// The dialing directory screen's moves: the key table, the entry-number input and the mouse rows,
// as a state machine that takes keys and clicks and gives back what to do.
//
// The screen is drawn again after every key and click (a `redraw` action), except while an entry
// number is being typed, whose digits are only echoed. Enter hands the current entry to the dialer
// (`dial`); the dialer's outcome comes back through dialEnded.

#include <string>
#include <vector>

#include "dialscreen/program_start.h"
#include "dialscreen/screen_write.h"
#include "platform/keyboard.h"

namespace korv {

enum class DirectoryState {
  browsing,        // the list is shown and keys go to the key table
  enteringNumber,  // digits of an entry number are being typed
  dialing,         // the dialer has the current entry
  closed,          // Esc, or a call connected: the screen ends
};

struct BrowserAction {
  enum class Kind {
    redraw,      // draw the whole screen for current() and moreView()
    write,       // the text of `write`
    runProgram,  // start `program`, then its error report when it asks for one
    dial,        // dial entry `entry`
    close,       // leave the screen
  };
  Kind kind = Kind::redraw;
  int entry = 0;
  ScreenWrite write;
  ProgramStart program;
  bool operator==(const BrowserAction&) const = default;
};

std::string describe(const BrowserAction& action);

// Where the first digit of an entry number is echoed, and in which colour (all digits are yellow).
constexpr int kNumberEchoColumn = 38;
constexpr int kNumberEchoRow = 1;
constexpr int kNumberEchoColor = 14;
// Written at the cursor after a number outside 1 to 300: erases the echo and rings the bell.
inline constexpr std::string_view kNumberRejected = "\b\b\b   \a";

class DirectoryBrowser {
 public:
  int current() const { return current_; }
  bool moreView() const { return moreView_; }
  DirectoryState state() const { return state_; }

  // A key read while browsing or typing a number (an extended key has ch 0 and its scan code).
  std::vector<BrowserAction> key(Key key);
  // A click, after the buttons were released: the pointer's row in pixels (text row = y / 8).
  std::vector<BrowserAction> click(int pixelY);
  // The dialer is done with the entry: a connection closes the screen, otherwise the list is back.
  std::vector<BrowserAction> dialEnded(bool connected);

 private:
  std::vector<BrowserAction> browseKey(Key key);
  std::vector<BrowserAction> numberKey(Key key);
  std::vector<BrowserAction> finishNumber();

  int current_ = 1;
  bool moreView_ = false;
  DirectoryState state_ = DirectoryState::browsing;
  std::string digits_;  // the entry number typed so far
};

}  // namespace korv
