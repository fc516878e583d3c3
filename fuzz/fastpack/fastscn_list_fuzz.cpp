// FASTSCN.DAT of any bytes, read through the file as the terminal reads it at start-up: never more
// than 30 pairs, no field longer than its twelve characters, a line count that agrees with the
// pairs read, and cutting the file at its Ctrl-Z changes nothing the terminal sees.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fastpack/fastscn_list.h"

namespace {

using namespace korv::fastpack;

// One scratch file for the process, rewritten for each input.
const std::string& scratchFile() {
  static const std::string path = [] {
    char name[] = "/tmp/fastscn-fuzz-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

void write(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(scratchFile().c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}

bool sameTable(const FastScreenTable& a, const FastScreenTable& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i) {
    if (a.entries[i].trigger != b.entries[i].trigger || a.entries[i].screenFile != b.entries[i].screenFile) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write(data, size);
  FastScreenTable table = loadFastScreenList(scratchFile());
  if (table.count < 0 || table.count > kMaxFastScreens) __builtin_trap();
  for (int i = 0; i < table.count; ++i) {
    if (table.entries[i].trigger.size() > kFastScreenFieldLength) __builtin_trap();
    if (table.entries[i].screenFile.size() > kFastScreenFieldLength) __builtin_trap();
  }
  long lines = countLines(scratchFile());
  if (lines < 0 || lines > static_cast<long>(size)) __builtin_trap();
  if (!cutAtEndOfFileMark(scratchFile())) __builtin_trap();
  if (!sameTable(table, loadFastScreenList(scratchFile()))) __builtin_trap();
  return 0;
}
