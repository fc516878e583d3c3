#pragma once
// The entry number as the log reader searches for it.
//
// The dialer writes "Connected to #" and the entry number in decimal without leading zeros, so
// the search uses the digits of what the user gave, with leading zeros removed. An entry with no
// digits, and an entry of zeros only, both leave no digits: the pattern is "Connected to #"
// alone, which counts every connection (entry 0 does not exist in the directory, so that is the
// one useful meaning it can have).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv::stats {

// The digit characters of `typed`, in order, with leading zeros removed ("#007" -> "7",
// "000" -> "").
[[nodiscard]] std::string entryDigits(std::string_view typed);

// The entry argument of the command line as a number: leading blanks, an optional sign and
// decimal digits, nothing after them, within 32 bits. Anything else does not convert.
[[nodiscard]] std::optional<int32_t> parseEntryArgument(std::string_view argument);

// "Connected to #" followed by `digits`.
[[nodiscard]] std::string connectionPattern(std::string_view digits);

}  // namespace korv::stats
