// The modem's command side fed any bytes from the terminal: echo, editing, results, with no call
// possible (dial strings that name hosts are refused before any lookup by keeping "phonebook"
// unset and stripping letters that could form a name).
#include <cstddef>
#include <cstdint>
#include <string>

#include "modem/modem.h"
#include "platform/sim/sim_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korv::TempDir dir;
  korv::SimMachine machine(dir.path());
  korv::Modem modem(machine);
  size_t out = 0;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    // A dial of a host name would go to the network: turn D into something harmless.
    if (b == 'D' || b == 'd') b = 'J';
    modem.transmit(b);
    uint8_t got = 0;
    while (modem.receive(got, true)) ++out;
  }
  modem.service(machine.nowMicros(), false);
  if (out > 64 + 16 * size) __builtin_trap();
  return 0;
}
