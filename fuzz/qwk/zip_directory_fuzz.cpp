// The zip directory of a packet from a stranger, read as korvqwk reads it before unpacking: the
// input is the whole archive file (the corpus starts from real zip files). The end record is
// looked for in the last bytes, the directory it points to is parsed, and what the reader would
// refuse is worked out; none of it may read outside the bytes.
#include <cstdint>
#include <span>

#include "qwk/zip_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  size_t tailOffset = size > korv::qwk::kZipTailSize ? size - korv::qwk::kZipTailSize : 0;
  auto dir = korv::qwk::findZipDirectory(file.subspan(tailOffset), tailOffset);
  if (!dir || dir->offset > size || dir->size > size - dir->offset) return 0;
  auto entries = korv::qwk::parseZipDirectory(file.subspan(static_cast<size_t>(dir->offset),
                                                           static_cast<size_t>(dir->size)), dir->count);
  if (entries) (void)korv::qwk::refusedEntry(*entries);
  return 0;
}
