/*
 * Moves the position of each table entry on by one received character and collects the entries
 * that it completes, which can be several at once.
 */
#include "fastscreens/fast_screen_matcher.h"

namespace korv {

FastScreenMatcher::Completed FastScreenMatcher::matchFastScreens(uint8_t c) {
  Completed completed;
  const int count = table_.count;
  for (int i = 0; i < count; ++i) {
    const std::string& trigger = table_.entries[static_cast<size_t>(i)].trigger;
    uint8_t& next = next_[static_cast<size_t>(i)];
    // The length test comes first, so an empty trigger is never indexed.
    if (next < trigger.size() && static_cast<uint8_t>(trigger[next]) == c) {
      if (++next == trigger.size()) {
        completed.entries[static_cast<size_t>(completed.count++)] = i + 1;
        next = 0;
      }
    } else {
      next = 0;
    }
  }
  return completed;
}

}  // namespace korv
