// What a Kermit sender's bytes become on their way to the receiver: the guard, fed the same bytes
// in two pieces cut anywhere, passes on the same bytes as fed whole; every name it makes is a plain
// file name that the download area would store.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/download_area.h"
#include "transfer/kermit_name_guard.h"

namespace {

struct NullLine : korv::ChildLine {
  void fromChild(const uint8_t*, size_t) override {}
  size_t toChild(uint8_t*, size_t) override { return 0; }
  size_t fromChildRoom() const override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t cut = data[0] % size;
  if (cut > bytes.size()) cut = bytes.size();
  NullLine line;
  korv::KermitNameGuard whole(line), pieces(line);
  std::string a = whole.filter(bytes);
  std::string b = pieces.filter(bytes.substr(0, cut));
  b += pieces.filter(bytes.substr(cut));
  if (a != b) __builtin_trap();
  std::string name = korv::plainKermitName(bytes.substr(0, 64));
  if (!korv::plainFileName(name)) __builtin_trap();
  return 0;
}
