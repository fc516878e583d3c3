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
// finished word once, looks it up among the trigger words and tests the scripts with masks. idle() says when feeding can be skipped
// altogether: nothing is processed and the current word is full, so no character changes
// anything. The receive pipeline's fast path tests it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "script/recent_words.h"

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
  // userId, scriptsOn and autoUpload are read from `settings` as they stand, so the hot keys need
  // not tell the matcher about a change. The online scripts' trigger words are taken in here and
  // after onlineScriptsChanged(), which whoever changes them calls (the load of SCRIPTS.CFG and
  // the online-script editor).
  explicit WordMatcher(const Settings& settings);
  void onlineScriptsChanged();

  void feed(uint8_t c, WordMatcherHost& host) {
    uint8_t k = kStep[c];
    if (k > kNul) {
      if (currentWord_.size() < kMaxTextLength) currentWord_.push_back(static_cast<char>(k));
    } else if (k == kBoundary) {
      boundary(host);
    }
  }
  bool idle() const { return !processing() && currentWord_.size() >= kMaxTextLength; }

  // Set when a script matched; the once-a-second status refresh clears it.
  bool scriptFired() const { return scriptFired_; }
  void clearScriptFired() { scriptFired_ = false; }
  // Alt-B.
  bool wordCaptureOn() const { return wordCaptureOn_; }
  void setWordCapture(bool on) { wordCaptureOn_ = on; }
  bool userIdAlertArmed() const { return userIdAlertArmed_; }

  RecentWords& recentWords() { return recentWords_; }
  const RecentWords& recentWords() const { return recentWords_; }
  const std::string& currentWord() const { return currentWord_; }

 private:
  static constexpr uint8_t kBoundary = 0;
  static constexpr uint8_t kNul = 1;  // a character the emulation consumed arrives as 0
  static const std::array<uint8_t, 256> kStep;

  bool processing() const {
    return (settings_.scriptsOn && !scriptFired_) || settings_.autoUpload || wordCaptureOn_;
  }
  void boundary(WordMatcherHost& host);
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
  std::vector<TriggerWord> triggerWords_;
  std::array<int8_t, kTableSize> table_{};  // index into triggerWords_, -1 for an empty slot
  std::array<uint64_t, kTriggerWordCount + 1> positionBits_{};  // by recent-word entry 1..5
  std::array<uint64_t, kOnlineScriptCount> required_{};          // a script's non-wildcard triggers
  uint64_t emptyWordTag_ = 0;
  bool anyAllWildcards_ = false;  // a script that matches at every boundary
  std::string currentWord_;
  RecentWords recentWords_;
  bool scriptFired_ = false;
  bool userIdAlertArmed_ = false;
  bool wordCaptureOn_ = false;
  bool inResponse_ = false;
};

}  // namespace korv
