#pragma once
// Option /M edits the built-in values, not the stored file. What it writes is the stored file
// with only the values the user changed through /M put in: each value that differs between the
// record /M started from and the record it ended with.

#include "config/settings.h"

namespace korv {

// `stored` with every field (each trigger word, macro, colour and table entry on its own) that
// differs between `before` and `after` taken from `after`.
[[nodiscard]] Settings mergeEdits(const Settings& stored, const Settings& before, const Settings& after);

}  // namespace korv
