// The telnet reader: network bytes of any kind (option storms, endless subnegotiations), split
// where the first byte says. Decoded data can never exceed what came in, the replies stay in
// proportion to the input, compression never starts, and the data runs handed over directly come
// out exactly as libtelnet alone decodes them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "modem/telnet.h"

namespace {

struct Decoded {
  std::string data, replies;
  bool compressed = false;
};

Decoded decode(const uint8_t* data, size_t size, bool libtelnetOnly) {
  Decoded out;
  korv::TelnetSession session(
      [&](const uint8_t* b, size_t n) { out.data.append(reinterpret_cast<const char*>(b), n); },
      [&](const uint8_t* b, size_t n) { out.replies.append(reinterpret_cast<const char*>(b), n); });
  session.forceLibtelnetPath(libtelnetOnly);
  session.start();
  size_t step = 1 + data[0] % 64;
  for (size_t i = 1; i < size; i += step) session.receive(data + i, i + step <= size ? step : size - i);
  out.compressed = session.compressionStarted();
  uint8_t back[3] = {'\r', 0xFF, 'x'};
  session.send(back, sizeof back);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Decoded direct = decode(data, size, false);
  if (direct.data.size() > size) __builtin_trap();
  if (direct.replies.size() > 64 + 8 * size + 8) __builtin_trap();
  if (direct.compressed) __builtin_trap();
  const Decoded reference = decode(data, size, true);
  if (direct.data != reference.data || direct.replies != reference.replies) __builtin_trap();
  return 0;
}
