// The online scripts' word matcher: words, boundaries, the scripts it fires and the user-ID alert.
#include <gtest/gtest.h>

#include "script/word_matcher.h"

namespace korv {
namespace {

class RecordingMatcherHost : public WordMatcherHost {
 public:
  void runResponse(const std::string& macro) override {
    responses.push_back(macro);
    if (onResponse) onResponse();
  }
  void userIdAlert() override { ++alerts; }
  bool globalScanRunning() const override { return globalScan; }
  std::vector<std::string> responses;
  int alerts = 0;
  bool globalScan = false;
  std::function<void()> onResponse;
};

OnlineScript script(std::array<std::string, 5> words, std::string response) {
  OnlineScript s;
  s.triggerWords = std::move(words);
  s.response = std::move(response);
  return s;
}

struct Fixture {
  Settings settings;
  TerminalState state;
  WordMatcher matcher{settings, state};
  RecordingMatcherHost host;
  void feed(std::string_view text) {
    for (char c : text) matcher.feed(static_cast<uint8_t>(c), host);
  }
  std::vector<std::string> words() const {
    std::vector<std::string> out;
    for (int i = 0; i < RecentWords::kCount; ++i) out.push_back(matcher.recentWords()[i]);
    return out;
  }
};

TEST(WordMatcher, WordsAndBoundaries) {
  Fixture f;
  f.feed("hit  any key");
  // Two boundaries in a row put an empty word in; the last word waits for its boundary.
  EXPECT_EQ(f.words(), (std::vector<std::string>{"", "", "", "HIT", "", "ANY"}));
  f.feed(".");
  EXPECT_EQ(f.words(), (std::vector<std::string>{"", "", "HIT", "", "ANY", "KEY"}));
  // A character the emulation consumed arrives as 0 and is nothing.
  f.feed(std::string("a\0b ", 4));
  EXPECT_EQ(f.matcher.recentWords()[5], "AB");
  f.feed(std::string(300, 'x') + " ");
  EXPECT_EQ(f.matcher.recentWords()[5], std::string(255, 'X'));
}

TEST(WordMatcher, WhichScriptsFire) {
  struct Case {
    const char* name;
    std::vector<OnlineScript> scripts;
    const char* received;
    std::vector<std::string> responses;
  } cases[] = {
      {"CONTINUE at the colon", {script({"", "", "", "", "CONTINUE"}, "^M")}, "Press return to continue:", {"^M"}},
      {"two spaces break HIT ANY KEY", {script({"", "", "HIT", "ANY", "KEY"}, "x")}, "hit  any key.", {}},
      {"one space is fine", {script({"", "", "HIT", "ANY", "KEY"}, "x")}, "hit any key.", {"x"}},
      {"lower-case triggers never match", {script({"", "", "", "", "continue"}, "x")}, "continue:", {}},
      {"all wildcards match the first boundary", {script({"", "", "", "", ""}, "x")}, "a b c", {"x"}},
      {"unused words never match", {OnlineScript{}}, "` ` ` ` ` `", {}},
      {"two scripts at one boundary, lower first",
       {script({"", "", "", "MORE", "Y"}, "second?"), script({"", "", "", "", "Y"}, "first?")},
       "more y/n", {"second?", "first?"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    for (size_t i = 0; i < c.scripts.size(); ++i) f.settings.onlineScripts[i] = c.scripts[i];
    f.matcher.onlineScriptsChanged();
    f.feed(c.received);
    EXPECT_EQ(f.host.responses, c.responses) << c.name;
    EXPECT_EQ(f.matcher.scriptFired(), !c.responses.empty()) << c.name;
  }
}

TEST(WordMatcher, FiredScriptsAndTheSwitches) {
  Fixture f;
  f.settings.onlineScripts[0] = script({"", "", "", "", "MORE"}, "y");
  f.matcher.onlineScriptsChanged();
  f.feed("more more ");
  // Once fired, boundaries wait for the once-a-second refresh; the word grows across them.
  EXPECT_EQ(f.host.responses.size(), 1u);
  EXPECT_EQ(f.matcher.currentWord(), "MORE");
  f.matcher.clearScriptFired();
  f.feed("x ");
  EXPECT_EQ(f.host.responses.size(), 1u);
  EXPECT_EQ(f.matcher.recentWords()[5], "MOREX");
  f.feed("more ");
  EXPECT_EQ(f.host.responses.size(), 2u);

  // Scripts off: words are still collected for autoUpload and Alt-B, and nothing runs.
  Fixture off;
  off.settings.scriptsOn = false;
  off.settings.onlineScripts[0] = script({"", "", "", "", "MORE"}, "y");
  off.matcher.onlineScriptsChanged();
  off.settings.autoUpload = true;
  off.feed("more more ");
  EXPECT_TRUE(off.host.responses.empty());
  EXPECT_TRUE(off.matcher.scriptFired());
  EXPECT_EQ(off.matcher.recentWords()[4], "MORE");

  // With autoUpload on the same script fires again at the next boundary.
  Fixture upload;
  upload.settings.autoUpload = true;
  upload.settings.onlineScripts[0] = script({"", "", "", "", "MORE"}, "y");
  upload.matcher.onlineScriptsChanged();
  upload.feed("more more ");
  EXPECT_EQ(upload.host.responses.size(), 2u);
}

TEST(WordMatcher, AResponseThatFeedsTextBackStartsNoOtherResponse) {
  Fixture f;
  f.settings.autoUpload = true;  // processing never stops by itself
  f.settings.onlineScripts[0] = script({"", "", "", "", "MORE"}, "y");
  f.matcher.onlineScriptsChanged();
  f.host.onResponse = [&f] { f.feed("more more "); };
  f.feed("more ");
  EXPECT_EQ(f.host.responses.size(), 1u);
  EXPECT_EQ(f.matcher.recentWords()[5], "MORE");
}

TEST(WordMatcher, UserIdAlert) {
  struct Case {
    const char* name;
    const char* userId;
    bool globalScan;
    const char* received;
    int alerts;
  } cases[] = {
      {"my ID named", "KORV", true, "Users on channel: ann KORV bob joe ", 1},
      {"no global scan", "KORV", false, "Users on channel: ann KORV bob joe ", 0},
      {"not armed", "KORV", true, "ann KORV bob joe ", 0},
      {"You does not count", "KORV", true, "Users on channel: KORV x you ", 0},
      {"the ID compares exactly", "Korv", true, "Users on channel: Korv bob joe ", 0},
      {"fires once, then disarms", "KORV", true, "Users on channel: KORV a b KORV a b ", 1},
      // An empty ID matches an empty entry 3.
      {"empty ID", "", true, "Users on channel:  x y ", 1},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.settings.userId = c.userId;
    f.host.globalScan = c.globalScan;
    f.feed(c.received);
    EXPECT_EQ(f.host.alerts, c.alerts) << c.name;
  }
}

TEST(WordMatcher, TriggersAreTakenInWhenTheScriptsChange) {
  Fixture f;
  f.settings.onlineScripts[2] = script({"", "", "", "", "MORE"}, "y");
  f.feed("more ");
  EXPECT_TRUE(f.host.responses.empty());  // not told yet
  f.matcher.onlineScriptsChanged();
  f.feed("more ");
  EXPECT_EQ(f.host.responses, std::vector<std::string>{"y"});
}

// The matcher needs every character only while something reads the words as they come.
TEST(WordMatcher, IdleUnlessSomethingReadsTheWordsAsTheyCome) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> set;
    bool idle;
  };
  const std::vector<Case> cases = {
      {"new configuration: disabled scripts only", [](Fixture&) {}, true},
      {"a trigger word", [](Fixture& f) { f.settings.onlineScripts[4] = script({"", "", "", "", "MORE"}, "y"); }, false},
      {"a trigger with scripts off", [](Fixture& f) {
         f.settings.onlineScripts[4] = script({"", "", "", "", "MORE"}, "y");
         f.settings.scriptsOn = false;
       }, true},
      {"five wildcards", [](Fixture& f) { f.settings.onlineScripts[0] = script({"", "", "", "", ""}, "y"); }, false},
      {"lower case never matches", [](Fixture& f) { f.settings.onlineScripts[0] = script({"", "", "", "", "more"}, "y"); }, true},
      // They read the words when they need them (catchUp).
      {"auto upload", [](Fixture& f) { f.settings.autoUpload = true; }, true},
      {"word capture", [](Fixture& f) { f.state.wordCaptureOn = true; }, true},
      {"a global scan", [](Fixture& f) { f.state.scan.running = true; }, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    for (OnlineScript& s : f.settings.onlineScripts) s.triggerWords.fill("!");
    c.set(f);
    f.matcher.onlineScriptsChanged();
    EXPECT_EQ(f.matcher.idle(), c.idle) << c.name;
  }
}

// While idle, the words a macro sends are worked out from the ring's tail when asked: the same
// words as feeding would give, escape sequences left out as the interpreter consumes them.
TEST(WordMatcher, CatchUpGivesTheWordsOfTheTail) {
  struct Case {
    std::string tail;
    bool ansi;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"older text ONE two three four five six\r\nseven", false, {"TWO", "THREE", "FOUR", "FIVE", "SIX", ""}},
      {"xx hit \x1b[1;33many\x1b[0m key ", true, {"", "", "", "HIT", "ANY", "KEY"}},
      {"xx hit \x1b[1;33many key ", false, {"HIT", "", "", "1", "33MANY", "KEY"}},
      {std::string(3, '\0') + "a b ", false, {"", "", "", "", "", "B"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    for (OnlineScript& s : f.settings.onlineScripts) s.triggerWords.fill("!");
    f.matcher.onlineScriptsChanged();
    f.settings.ansiOn = c.ansi;
    ASSERT_TRUE(f.matcher.idle());
    f.matcher.catchUp(c.tail);
    EXPECT_EQ(f.words(), c.words) << c.tail;
  }
  // With scripts off and nothing else reading them, the words stand still.
  Fixture off;
  off.settings.scriptsOn = false;
  off.matcher.catchUp("a b c d e f g ");
  EXPECT_EQ(off.words(), std::vector<std::string>(6));
}

}  // namespace
}  // namespace korv
