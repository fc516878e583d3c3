// The telnet reader: network bytes of any kind (option storms, endless subnegotiations), split
// where the first byte says. Decoded data can never exceed what came in, and the replies stay in
// proportion to the input.
#include <cstddef>
#include <cstdint>

#include "modem/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t decoded = 0, replies = 0;
  korv::TelnetSession session([&](const uint8_t*, size_t n) { decoded += n; },
                              [&](const uint8_t*, size_t n) { replies += n; });
  session.start();
  size_t step = 1 + data[0] % 64;
  for (size_t i = 1; i < size; i += step) session.receive(data + i, i + step <= size ? step : size - i);
  if (decoded > size) __builtin_trap();
  if (replies > 64 + 8 * size) __builtin_trap();
  uint8_t back[3] = {'\r', 0xFF, 'x'};
  session.send(back, sizeof back);
  return 0;
}
