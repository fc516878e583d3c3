#include "script/word_matcher.h"

#include <algorithm>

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

// A received word holds only A-Z and 0-9 (at most 255 of them): a trigger word with anything else
// (the "!" of a disabled script, lower case from a hand-edited file) can never be matched.
static bool receivable(const std::string& word) {
  if (word.size() > kMaxTextLength) return false;
  for (char c : word) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

WordMatcher::WordMatcher(const Settings& settings, TerminalState& state) : settings_(settings), state_(state) {
  currentWord_.reserve(kMaxTextLength);
  onlineScriptsChanged();
}

uint32_t WordMatcher::hashOf(std::string_view text) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

void WordMatcher::onlineScriptsChanged() {
  triggerWords_.clear();
  table_.fill(-1);
  positionBits_.fill(0);
  required_.fill(0);
  possible_.fill(false);
  for (size_t s = 0; s < kOnlineScriptCount; ++s) {
    const auto& words = settings_.onlineScripts[s].triggerWords;
    possible_[s] = std::all_of(words.begin(), words.end(), receivable);
    if (!possible_[s]) continue;  // left out: it never matches
    for (size_t k = 0; k < kTriggerWordCount; ++k) {
      const std::string& word = settings_.onlineScripts[s].triggerWords[k];
      if (word.empty()) continue;  // a wildcard
      uint64_t bit = uint64_t{1} << (kTriggerWordCount * s + k);
      required_[s] |= bit;
      positionBits_[k + 1] |= bit;
      uint32_t hash = hashOf(word);
      size_t slot = hash & (kTableSize - 1);
      while (table_[slot] >= 0 && triggerWords_[static_cast<size_t>(table_[slot])].text != word) {
        slot = (slot + 1) & (kTableSize - 1);
      }
      if (table_[slot] < 0) {
        table_[slot] = static_cast<int8_t>(triggerWords_.size());
        triggerWords_.push_back(TriggerWord{hash, word, 0});
      }
      triggerWords_[static_cast<size_t>(table_[slot])].bits |= bit;
    }
  }
  emptyWordTag_ = classify("");
  anyAllWildcards_ = hasTriggers_ = false;
  for (size_t s = 0; s < kOnlineScriptCount; ++s) {
    anyAllWildcards_ = anyAllWildcards_ || (possible_[s] && required_[s] == 0);
    hasTriggers_ = hasTriggers_ || possible_[s];
  }
  // Words already received are looked up again against the new triggers.
  for (int entry = 0; entry < RecentWords::kCount; ++entry) recentWords_.set(entry, std::string(recentWords_[entry]));
}

uint64_t WordMatcher::classify(std::string_view word) const {
  uint32_t hash = hashOf(word);
  for (size_t slot = hash & (kTableSize - 1); table_[slot] >= 0; slot = (slot + 1) & (kTableSize - 1)) {
    const TriggerWord& trigger = triggerWords_[static_cast<size_t>(table_[slot])];
    if (trigger.hash == hash && trigger.text == word) return trigger.bits;
  }
  return 0;
}

uint64_t WordMatcher::satisfiedTriggers() const {
  uint64_t satisfied = 0;
  for (int k = 1; k <= kTriggerWordCount; ++k) satisfied |= recentWords_.tag(k) & positionBits_[static_cast<size_t>(k)];
  return satisfied;
}

bool WordMatcher::shiftWord() {
  if (!processing()) return false;
  // Block art and escape sequences are runs of boundaries: the empty word's tag is known.
  recentWords_.shiftIn(currentWord_, currentWord_.empty() ? emptyWordTag_ : classify(currentWord_));
  return true;
}

void WordMatcher::boundaryActions(WordMatcherHost& host) {
  checkUserIdAlert(host);
  // A response that ends up feeding received text back in here (a wait that shows what arrives)
  // must not start responses of its own: words are still collected, nothing more.
  if (inResponse_) return;
  auto retag = [this](const std::string& word) { return classify(word); };
  if (recentWords_.dirty()) recentWords_.retag(retag);
  uint64_t satisfied = satisfiedTriggers();
  if (satisfied == 0 && !anyAllWildcards_) return;  // the usual boundary: no trigger word here
  for (size_t s = 0; s < kOnlineScriptCount; ++s) {
    if (!possible_[s] || (satisfied & required_[s]) != required_[s]) continue;
    if (settings_.scriptsOn) {
      inResponse_ = true;
      host.runResponse(settings_.onlineScripts[s].response);
      inResponse_ = false;
      // The response may have changed the words (a script's STRING): the next script sees that.
      if (recentWords_.dirty()) recentWords_.retag(retag);
      satisfied = satisfiedTriggers();
    }
    state_.scriptFired = true;
  }
}

bool WordMatcher::boundaryQuiet() {
  // The alert: neither armed nor arming now (checkUserIdAlert then returns at once or arms nothing).
  if (userIdAlertArmed_ || armsUserIdAlert()) return false;
  if (inResponse_) return true;
  if (recentWords_.dirty()) recentWords_.retag([this](const std::string& word) { return classify(word); });
  const uint64_t satisfied = satisfiedTriggers();
  if (satisfied == 0 && !anyAllWildcards_) return true;
  for (size_t s = 0; s < kOnlineScriptCount; ++s) {
    if (possible_[s] && (satisfied & required_[s]) == required_[s]) return false;
  }
  return true;
}

bool WordMatcher::armsUserIdAlert() const {
  const RecentWords& w = recentWords_;
  // Arming needs "channel" as the newest word.
  return w[5].size() == 7 && equalsNoCase(w[3], "Users") && equalsNoCase(w[4], "on") && equalsNoCase(w[5], "channel");
}

void WordMatcher::armUserIdAlert() {
  if (armsUserIdAlert()) userIdAlertArmed_ = true;
}

void WordMatcher::catchUp(std::string_view tail) {
  if (!idle() || !processing()) return;
  // The tail begins inside some word: that part is dropped, and the current word starts afresh.
  currentWord_.clear();
  bool started = false;
  enum class Escape : uint8_t { none, start, sequence } escape = Escape::none;
  for (char ch : tail) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (settings_.ansiOn) {
      // What the interpreter consumes reaches the matcher as 0: ESC, "ESC [" with its parameters
      // and final character, or ESC and one other character.
      if (escape == Escape::start) {
        escape = c == '[' ? Escape::sequence : Escape::none;
        continue;
      }
      if (escape == Escape::sequence) {
        if (c >= 0x40 && c <= 0x7E) escape = Escape::none;
        continue;
      }
      if (c == 27) {
        escape = Escape::start;
        continue;
      }
    }
    uint8_t k = kStep[c];
    if (k == kNul) continue;
    if (k != kBoundary) {
      if (started && currentWord_.size() < kMaxTextLength) currentWord_.push_back(static_cast<char>(k));
      continue;
    }
    if (started) {
      recentWords_.shiftIn(currentWord_, currentWord_.empty() ? emptyWordTag_ : classify(currentWord_));
      armUserIdAlert();
    }
    started = true;
  }
}

void WordMatcher::checkUserIdAlert(WordMatcherHost& host) {
  const RecentWords& w = recentWords_;
  // Arming needs "channel" as the newest word; anything else only matters once armed.
  if (!userIdAlertArmed_ && w[5].size() != 7) return;
  armUserIdAlert();
  if (userIdAlertArmed_ && w[3] == settings_.userId && !w[5].empty() && !equalsNoCase(w[5], "You") &&
      host.globalScanRunning()) {
    userIdAlertArmed_ = false;
    host.userIdAlert();
  }
}

}  // namespace korv
