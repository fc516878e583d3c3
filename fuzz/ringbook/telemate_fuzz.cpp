// A foreign Telemate directory of any shape: bounded records, bounded texts, never past the data.
#include "fuzz/ringbook/importers_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkRecords(korv::readTelemateRecords(bytes), 300);
  return 0;
}
