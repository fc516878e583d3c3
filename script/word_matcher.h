#pragma once
// The received-word matcher of the online scripts, fed every received character after it has
// been shown. Letters and digits (upper-cased) build the current word; any other character is a
// word boundary that shifts the word into the recent words, checks the user-ID alert and tests
// the ten online scripts, whose responses run at once, in script order.
//
// A boundary is processed only while (scriptsOn and no script fired since the last once-a-second
// refresh) or autoUpload or word capture is on; otherwise the current word grows across it. So
// a response runs at most once per processed boundary and script, and what the remote sends
// reaches a command only as a recent word that a sent text ("~d") names.
//
// The cost per character is one table look-up (and an append for a letter); a boundary hashes the
// finished word once, looks it up among the trigger words and tests the scripts with masks.
//
// Most users configure no trigger, and then nothing needs the words as they come: idle() says so,
// and the receive pipeline leaves the matcher out of its steps (keeping its fast path for bulk
// text). The words are still wanted now and then: by a macro's "~d" (the ten macros, a script's
// SEND lines) and by the automatic upload's file name (words 0 and 1); word capture (Alt-B) only
// keeps them moving for those. catchUp() works them out at that moment from the tail of the
// received text, which the receive ring still holds. The matcher is fed every character only
// where the moment itself matters: a trigger while scriptsOn (a response runs at its boundary),
// and a global scan (the user-ID alert).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "script/recent_words.h"
#include "session/terminal_state.h"

namespace korv {

// What the matcher does to the terminal.
class WordMatcherHost {
 public:
  virtual ~WordMatcherHost() = default;
  // An online script's response, to be carried out by runMacro.
  virtual void runResponse(const std::string& macro) = 0;
  // The user-ID alert: the attention beep three times.
  virtual void userIdAlert() = 0;
  // Whether a global scan is running (the alert sounds only then).
  virtual bool globalScanRunning() const = 0;
};

class WordMatcher {
 public:
  // userId, scriptsOn and autoUpload are read from `settings`, scriptFired, wordCaptureOn and the
  // global scan from `state`, as they stand, so the hot keys need not tell the matcher about a
  // change. The online scripts' trigger words are taken in here and after onlineScriptsChanged(),
  // which whoever changes them calls (the load of SCRIPTS.CFG and the online-script editor).
  WordMatcher(const Settings& settings, TerminalState& state);
  void onlineScriptsChanged();

  void feed(uint8_t c, WordMatcherHost& host) {
    uint8_t k = kStep[c];
    if (k > kNul) {
      if (currentWord_.size() < kMaxTextLength) currentWord_.push_back(static_cast<char>(k));
    } else if (k == kBoundary) {
      boundary(host);
    }
  }
  // feed for each of a run of glyphs that are about to be shown, up to and including the first
  // boundary at which the matcher has more to do than move the words (a response to run, a script
  // to mark fired, the user-ID alert to arm or sound): returns how many it took, and whether that
  // last one's actions are left for finishBoundary. The pipeline shows what was taken and then
  // calls it, so that a response still runs after its boundary is shown and before anything later
  // is. Until something acts, only the matcher sees the words, so taking them early changes
  // nothing.
  size_t feedRun(const uint8_t* text, size_t size, bool& boundaryDue) {
    for (size_t i = 0; i < size; ++i) {
      uint8_t k = kStep[text[i]];
      if (k > kNul) {
        if (currentWord_.size() < kMaxTextLength) currentWord_.push_back(static_cast<char>(k));
      } else if (k == kBoundary && shiftWord() && !boundaryQuiet()) {
        boundaryDue = true;
        return i + 1;
      }
    }
    boundaryDue = false;
    return size;
  }
  void finishBoundary(WordMatcherHost& host) { boundaryActions(host); }
  // Nothing reads the words as they come, so the matcher need not be fed (see above).
  bool idle() const {
    return !((hasTriggers_ && settings_.scriptsOn) || state_.scan.running);
  }
  // While idle() and the words would be moving, sets them from `tail` (what arrived last, oldest
  // first, as the receive ring holds it) as if it had been fed: escape sequences are left out as
  // the terminal's interpreter would consume them, and everything from the first word boundary on
  // counts. Words older than the tail stay as they were.
  void catchUp(std::string_view tail);
  // How much received text catchUp is worth: six words of a board's ordinary text and more.
  static constexpr size_t kCatchUpBytes = 2048;

  // Set when a script matched; the once-a-second status refresh clears it.
  bool scriptFired() const { return state_.scriptFired; }
  void clearScriptFired() { state_.scriptFired = false; }
  // Alt-B.
  bool wordCaptureOn() const { return state_.wordCaptureOn; }
  void setWordCapture(bool on) { state_.wordCaptureOn = on; }
  bool userIdAlertArmed() const { return userIdAlertArmed_; }

  RecentWords& recentWords() { return recentWords_; }
  const RecentWords& recentWords() const { return recentWords_; }
  const std::string& currentWord() const { return currentWord_; }

 private:
  static constexpr uint8_t kBoundary = 0;
  static constexpr uint8_t kNul = 1;  // a character the emulation consumed arrives as 0
  static const std::array<uint8_t, 256> kStep;

  bool processing() const {
    return (settings_.scriptsOn && !state_.scriptFired) || settings_.autoUpload || state_.wordCaptureOn;
  }
  void boundary(WordMatcherHost& host) {
    if (shiftWord()) boundaryActions(host);
  }
  // A boundary's two halves: the finished word shifted into the recent words (false when the
  // boundary is not processed), and what the new words call for.
  bool shiftWord();
  void boundaryActions(WordMatcherHost& host);
  // Whether boundaryActions would do nothing but bring the words' tags up to date.
  bool boundaryQuiet();
  bool armsUserIdAlert() const;
  void armUserIdAlert();
  void checkUserIdAlert(WordMatcherHost& host);

  // The trigger words compiled: each distinct word once, with the bits of the (script, position)
  // pairs that hold it; bit 5 * script + position - 1. A received word is looked up once, when it
  // is shifted in, and its bits become its tag; a boundary then tests each script with one mask.
  struct TriggerWord {
    uint32_t hash = 0;
    std::string text;
    uint64_t bits = 0;
  };
  static constexpr size_t kTableSize = 64;  // more than the 50 trigger words, a power of two
  static uint32_t hashOf(std::string_view text);
  uint64_t classify(std::string_view word) const;
  uint64_t satisfiedTriggers() const;

  const Settings& settings_;
  TerminalState& state_;
  std::vector<TriggerWord> triggerWords_;
  std::array<int8_t, kTableSize> table_{};  // index into triggerWords_, -1 for an empty slot
  std::array<uint64_t, kTriggerWordCount + 1> positionBits_{};  // by recent-word entry 1..5
  std::array<uint64_t, kOnlineScriptCount> required_{};          // a script's non-wildcard triggers
  std::array<bool, kOnlineScriptCount> possible_{};              // a script whose words can all arrive
  uint64_t emptyWordTag_ = 0;
  bool anyAllWildcards_ = false;  // a script that matches at every boundary
  bool hasTriggers_ = false;      // a script that can match at all (one with a trigger word, or none)
  std::string currentWord_;
  RecentWords recentWords_;
  bool userIdAlertArmed_ = false;
  bool inResponse_ = false;
};

}  // namespace korv
