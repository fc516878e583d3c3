// The AT command interpreter: any line, with the profile it leaves carried to the next line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "modem/modem_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korv::ModemProfile profile;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  while (!all.empty()) {
    size_t cr = all.find('\r');
    std::string_view line = all.substr(0, cr);
    korv::ModemCommandOutcome out = korv::runCommandLine(line, profile, "last");
    for (const korv::ModemAction& a : out.actions)
      if (a.text.size() > line.size() + 32) __builtin_trap();  // no action grows beyond its line
    if (cr == std::string_view::npos) break;
    all.remove_prefix(cr + 1);
  }
  return 0;
}
