// korvmach.cfg of any bytes: every key it stores is lower-case and reads back through get() with
// its value, whatever case it is asked in.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korv::MachineConfig config;
  int bad = config.parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (bad < 0) __builtin_trap();
  for (const auto& [key, value] : config.entries()) {
    std::string upper;
    for (char c : key) {
      if (std::isupper(static_cast<unsigned char>(c))) __builtin_trap();
      upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (!config.has(upper) || config.get(upper) != value) __builtin_trap();
  }
  config.number("com1.pace", 0);
  config.flag("ice", false);
  return 0;
}
