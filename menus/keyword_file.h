#pragma once
// The search of KEYWORDS.DAT. An entry starts with a header line, the byte 20 and the keyword in
// capital letters; its text lines follow until a line whose first byte is 24 (or the end of the
// file). Lines that start with 20 or 24 are never shown, so several headers in a row name one
// entry.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

constexpr char kKeywordHeader = 20;
constexpr char kKeywordEnd = 24;
// Lines are texts of up to 255 characters; longer ones are cut.
constexpr size_t kKeywordLineLength = 255;

// Gives the file's next line (without its end); false at the end of the file.
using LineSource = std::function<bool(std::string& line)>;

// The typed keyword as the file stores it: small letters made capitals, nothing else changed.
std::string keywordOf(std::string_view typed);

// The lines to show for `keyword` (already in capitals), or nothing when it is not found. The
// file is read from its start until the header line of the keyword. A header that is the file's
// last line counts as not found: there is nothing after it to show.
std::optional<std::vector<std::string>> searchKeywords(const LineSource& next, std::string_view keyword);

}  // namespace korv
