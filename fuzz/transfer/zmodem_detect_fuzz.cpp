// The Zmodem start detector on any received bytes: scanning blocks finds the same actions at the
// same bytes as feeding them one at a time.
#include <cstddef>
#include <cstdint>
#include <span>

#include "transfer/zmodem_detect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool autoUpload = data[0] & 1;
  std::span<const uint8_t> bytes(data + 1, size - 1);
  korv::ZmodemDetector byByte, byBlock;
  uint64_t now = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    korv::ZmodemDetector::BlockResult r = byBlock.scan(bytes.subspan(at), autoUpload, now);
    if (r.used == 0 || r.used > bytes.size() - at) __builtin_trap();
    for (size_t i = 0; i < r.used; ++i) {
      korv::ZmodemAction single = byByte.zmodemDetect(bytes[at + i], autoUpload, now);
      bool last = i + 1 == r.used;
      if ((single != korv::ZmodemAction::None) != (last && r.action != korv::ZmodemAction::None)) __builtin_trap();
      if (last && single != r.action) __builtin_trap();
    }
    if (!autoUpload && r.action != korv::ZmodemAction::None) __builtin_trap();
    at += r.used;
    if (r.action != korv::ZmodemAction::None) {
      byByte.transferEnded(now);
      byBlock.transferEnded(now);
    }
    // The line's time moves on between blocks, so a rest can end.
    now += korv::ZmodemDetector::kRestMicros * 6 / 10;
  }
  return 0;
}
