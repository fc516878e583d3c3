// The SAUCE record at the end of an art file, which the file viewer reads from files a board
// sent: any bytes, parsed from memory and from a file's end; both readings agree.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "viewing/sauce_record.h"

namespace {

const std::string& scratchFile() {
  static const std::string path = [] {
    char name[] = "/tmp/sauce-fuzz-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<korv::SauceRecord> fromMemory = korv::parseSauceRecord(bytes);
  if (fromMemory && (fromMemory->title.size() > 35 || fromMemory->author.size() > 20)) __builtin_trap();
  FILE* f = std::fopen(scratchFile().c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  std::optional<korv::SauceRecord> fromFile = korv::readSauceRecord(scratchFile());
  if (fromMemory.has_value() != fromFile.has_value()) __builtin_trap();
  if (fromMemory && (fromMemory->title != fromFile->title || fromMemory->flags != fromFile->flags)) __builtin_trap();
  return 0;
}
