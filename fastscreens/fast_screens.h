#pragma once
// FastScreens in the terminal: locally stored copies of a board's menu screens, listed in
// FASTSCN.DAT (which korvfast /A fills), shown at once when the characters that begin the menu
// (its screen ID) arrive. The user's key press ends the display and stays in the keyboard buffer,
// so that the main loop sends it to the board as the menu choice; what the board sent meanwhile is
// dropped.
//
// The receive pipeline feeds matchFastScreens while `fastScreensOn` is set; active() is the test
// its short path makes instead, so bulk text costs nothing here while the switch is off or the
// list is empty.

#include <cstdint>

#include "fastpack/fastscn_list.h"
#include "fastscreens/fast_screen_matcher.h"
#include "session/session.h"

namespace korv {

class FastScreens {
 public:
  explicit FastScreens(Session& session) : session_(session), matcher_(table_) {}
  FastScreens(const FastScreens&) = delete;
  FastScreens& operator=(const FastScreens&) = delete;

  // Start-up: FASTSCN.DAT from the current directory. A list that does not open leaves the table
  // empty (no message); one with more than 30 pairs is read up to its 30th, since the table holds
  // no more; a trigger line without its file-name line is dropped; each line counts up to its
  // first 12 characters. The table then stays as it is for the run.
  void loadFastScreens();

  // Whether the table holds any screen: without one the matcher has nothing to find.
  bool loaded() const { return table_.count > 0; }
  // Whether the pipeline's FastScreen step has anything to do for a character.
  bool active() const { return session_.settings.fastScreensOn && loaded(); }

  // One received character as the pipeline's steps before it left it (0 when consumed): every
  // entry whose trigger it completes is shown, in the table's order.
  void matchFastScreens(uint8_t c);

  // Draws entry `number`'s screen file through an escape interpreter of its own (whatever the ANSI
  // switch), up to its end or until a key is pressed; waits for a key (left unread); drops what
  // was received meanwhile; gives the text attribute back. A screen file that cannot be opened or
  // read ends the program with the run-time error of the failed file operation.
  void showFastScreen(int number);

  const fastpack::FastScreenTable& table() const { return table_; }
  const FastScreenMatcher& matcher() const { return matcher_; }

 private:
  void drawScreenFile(const fastpack::FastScreen& entry);

  Session& session_;
  fastpack::FastScreenTable table_;
  FastScreenMatcher matcher_;
};

}  // namespace korv
