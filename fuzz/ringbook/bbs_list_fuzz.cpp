// Any text as a BBS list, fed in blocks of a size taken from the input: every split finds the
// same numbers as one whole block, each of eight accepted bytes with a name of at most 60.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ringbook/bbs_list_scanner.h"

namespace {

class Collect final : public korv::BbsListScanner::Sink {
 public:
  bool found(std::string_view number, std::string_view name) override {
    if (number.size() != 8 || number[0] < '0' || number[0] > '9' || name.size() > 60) std::abort();
    if (name.find_first_of("\r\n") != std::string_view::npos) std::abort();
    all.push_back(std::string(number) + '|' + std::string(name));
    return all.size() < 300;
  }
  std::vector<std::string> all;
};

std::vector<std::string> scan(const char* data, size_t size, size_t block) {
  Collect sink;
  korv::BbsListScanner scanner(sink);
  for (size_t at = 0; at < size; at += block) {
    if (!scanner.feed(data + at, std::min(block, size - at))) break;
  }
  return sink.all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t block = data[0] % 80 + 1;
  const char* text = reinterpret_cast<const char*>(data + 1);
  if (scan(text, size - 1, block) != scan(text, size - 1, size)) std::abort();
  return 0;
}
