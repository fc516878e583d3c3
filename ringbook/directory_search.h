#pragma once
// The search of DIALING.DIR's bytes for a text, case insensitive, reporting the entry and field
// of every hit. No screen here: the caller writes the report lines.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/text_lines.h"

namespace korv {

struct SearchHit {
  uint64_t entry = 0;         // c div 5 + 1, c the line ends before the hit
  std::string_view fieldName;  // "Name", "Number", "Script", "Com Port" or "Baudrate"
  bool operator==(const SearchHit& other) const = default;
};

// Calls `onHit` for each occurrence of `text` (not empty) in the source, in file order. After a
// hit the search goes on from the byte after it, so hits never overlap. Line ends are counted as
// the directory reader counts them (CR LF, lone LF, lone CR), so the reported entry is the one
// the editor shows.
void searchDirectory(ByteSource& source, std::string_view text,
                     const std::function<void(const SearchHit&)>& onHit);

// "Text found at entry 3: Com Port"
std::string searchReportLine(const SearchHit& hit);

}  // namespace korv
