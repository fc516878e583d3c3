// DIALING.DIR written by anyone: both readings and the search stay within their limits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialing/directory_format.h"
#include "ringbook/directory_search.h"

using namespace korv;

// The same bytes go through both readers, each from its own MemorySource. The first holds fields
// to fieldMaximum, the second to kWholeLineMaximum.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  MemorySource forEditor(bytes);
  Directory d = parseDirectory(forEditor);
  for (const DialEntry& e : d) {
    for (int f = 0; f < kLinesPerEntry; ++f) {
      if (e.field(static_cast<DialField>(f)).size() > fieldMaximum(static_cast<DialField>(f))) std::abort();
    }
  }
  // What the editor writes reads back as the same entries.
  std::string written = formatDirectory(d);
  MemorySource again(written);
  if (!(parseDirectory(again) == d)) std::abort();

  // The first byte picks an entry from 1 to kDirectoryEntries; empty input reads entry 1.
  int n = size > 0 ? data[0] % kDirectoryEntries + 1 : 1;
  MemorySource forTerminal(bytes);
  DialEntry whole = readEntryWhole(forTerminal, n);
  for (int f = 0; f < kLinesPerEntry; ++f) {
    if (whole.field(static_cast<DialField>(f)).size() > kWholeLineMaximum) std::abort();
  }

  if (size > 1) {
    // The second byte sets a search text of 1 to 8 bytes: 10 gives 3, so bytes 2 to 4 are the text
    // and the directory starts at byte 5.
    size_t textLength = data[1] % 8 + 1;
    if (textLength + 2 <= size) {
      MemorySource haystack(bytes.substr(2 + textLength));
      searchDirectory(haystack, bytes.substr(2, textLength), [](const SearchHit& hit) {
        // Entries count from 1, so a hit never carries 0.
        if (hit.entry == 0) std::abort();
      });
    }
  }
  return 0;
}
