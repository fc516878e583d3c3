#pragma once
// The small digit reader that the setup menus share.

#include <cstdint>
#include <functional>

#include "session/session.h"

namespace korv {

// What readMenuChoice gives for a first key that is not a digit.
constexpr uint16_t kNoMenuChoice = 9999;

// Reads a choice once a key is known to wait: 0 to 9 for a digit (echoed), with `twoDigits` 10 to
// 19 for "1" followed by a digit, kNoMenuChoice for any other first key (not echoed). An extended
// key counts as its scan code, as the DOS reader saw it. Backspace as the first key, or right after
// the "1", starts again. `idle` is how it waits for each key after the first.
uint16_t readMenuChoice(Session& session, bool twoDigits, const std::function<void()>& idle);
// The same with the setup screens' idle wait (the menu clock, keys only).
uint16_t readMenuChoice(Session& session, bool twoDigits);

}  // namespace korv
