// MESSAGES.DAT from a stranger, read through the whole reader on the simulated machine. The
// first bytes of the input are the user's keys (paging, going back, aborting), the rest is the file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/sim/sim_machine.h"
#include "qwk/message_reader.h"

namespace {

constexpr size_t kKeyBytes = 16;
constexpr char kKeys[] = {' ', 'N', 'Q', 'B', 'C', 'B', ' ', 'A'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static korv::TempDir dir;  // one directory for the whole fuzzing run
  size_t keyCount = size < kKeyBytes ? size : kKeyBytes;
  std::string keys;
  for (size_t i = 0; i < keyCount; ++i) keys.push_back(kKeys[data[i] % sizeof kKeys]);
  dir.write("MESSAGES.DAT", std::string(reinterpret_cast<const char*>(data) + keyCount, size - keyCount));

  korv::SimMachine machine(dir.path());
  machine.typeKeys(keys);
  korv::qwk::QwkSession session(machine);
  session.userName = "FUZZ";
  korv::qwk::MessageReader reader(session, [](korv::qwk::QwkHeader&) {});
  (void)korv::runGuarded(machine, [&] {
    reader.run();
    return 0;
  });
  return 0;
}
