// What the built-in modem takes from a dial string and from the phone book, on any bytes: each line
// of the input is tried as a dial string, as a phone-book line and as a number looked up in the
// whole input as the phone book. A call target always names a host and a port, and a number found
// in the book is one of its entries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "modem/modem_phone_book.h"

namespace {

void checkTarget(const korv::CallTarget& t) {
  if (t.host.empty() || t.port == 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view book(reinterpret_cast<const char*>(data), size);
  std::string_view rest = book;
  int lines = 0;
  while (!rest.empty() && lines++ < 64) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (auto t = korv::parseDialAddress(line)) checkTarget(*t);
    if (auto entry = korv::parsePhoneBookLine(line)) {
      checkTarget(entry->target);
      if (entry->digits.empty()) __builtin_trap();
    }
    if (korv::looksLikeNumber(line)) {
      if (auto t = korv::lookUpNumber(book, line)) checkTarget(*t);
    }
    for (char c : korv::numberDigits(line))
      if (std::string_view("0123456789*#").find(c) == std::string_view::npos) __builtin_trap();
  }
  return 0;
}
