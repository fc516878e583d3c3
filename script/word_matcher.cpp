#include "script/word_matcher.h"

#include "platform/text_case.h"

namespace korv {
namespace {

constexpr std::array<uint8_t, 256> makeStepTable() {
  std::array<uint8_t, 256> table{};  // 0: a boundary
  table[0] = 1;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
  for (int c = 'A'; c <= 'Z'; ++c) {
    table[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    table[static_cast<size_t>(c - 'A' + 'a')] = static_cast<uint8_t>(c);
  }
  return table;
}

}  // namespace

const std::array<uint8_t, 256> WordMatcher::kStep = makeStepTable();

WordMatcher::WordMatcher(const Settings& settings) : settings_(settings) {
  currentWord_.reserve(kMaxTextLength);
}

void WordMatcher::boundary(WordMatcherHost& host) {
  if (!processing()) return;
  recentWords_.shiftIn(currentWord_);
  checkUserIdAlert(host);
  // A response that ends up feeding received text back in here (a wait that shows what arrives)
  // must not start responses of its own: words are still collected, nothing more.
  if (inResponse_) return;
  for (const OnlineScript& script : settings_.onlineScripts) {
    bool match = true;
    for (int k = 0; k < kTriggerWordCount && match; ++k) {
      const std::string& trigger = script.triggerWords[static_cast<size_t>(k)];
      match = trigger.empty() || trigger == recentWords_[k + 1];
    }
    if (!match) continue;
    if (settings_.scriptsOn) {
      inResponse_ = true;
      host.runResponse(script.response);
      inResponse_ = false;
    }
    scriptFired_ = true;
  }
}

void WordMatcher::checkUserIdAlert(WordMatcherHost& host) {
  const RecentWords& w = recentWords_;
  if (equalsNoCase(w[3], "Users") && equalsNoCase(w[4], "on") && equalsNoCase(w[5], "channel")) {
    userIdAlertArmed_ = true;
  }
  if (userIdAlertArmed_ && w[3] == settings_.userId && !w[5].empty() && !equalsNoCase(w[5], "You") &&
      host.globalScanRunning()) {
    userIdAlertArmed_ = false;
    host.userIdAlert();
  }
}

}  // namespace korv
