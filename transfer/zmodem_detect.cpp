/*
 * Watches received bytes for a Zmodem start header and says which automatic transfer to begin. A
 * pure transition function decides each step; the detector keeps the state between calls and adds
 * the rest period that transferEnded begins. Blocks go through the same per-character path, with a
 * search to skip idle text.
 */
#include "transfer/zmodem_detect.h"

#include <cstring>

namespace korv {

ZmodemStep zmodemStep(ZmodemState state, uint8_t c, bool autoUpload) {
  // Tested before the state, so a second CAN in the middle of a header counts as a new beginning.
  if (c == ZmodemDetector::kCan) return {ZmodemState::Can, ZmodemAction::None};  // always starts again
  switch (state) {
    case ZmodemState::Can:
      return {c == 'B' ? ZmodemState::CanB : ZmodemState::Idle, ZmodemAction::None};
    case ZmodemState::CanB:
      return {c == '0' && autoUpload ? ZmodemState::CanB0 : ZmodemState::Idle, ZmodemAction::None};
    case ZmodemState::CanB0:
      if (c == '0') return {ZmodemState::Idle, ZmodemAction::Download};
      if (c == '1') return {ZmodemState::Idle, ZmodemAction::Upload};
      return {ZmodemState::Idle, ZmodemAction::None};
    case ZmodemState::Idle:
    case ZmodemState::Resting:
      break;
  }
  return {ZmodemState::Idle, ZmodemAction::None};
}

ZmodemAction ZmodemDetector::zmodemDetect(uint8_t c, bool autoUpload, uint64_t nowMicros) {
  if (state_ == ZmodemState::Resting) {
    // The gap is measured from the previous character, not from the transfer's end, so steady
    // traffic prolongs the rest. The character that ends it goes on into the table and may itself
    // be a CAN.
    bool quiet = nowMicros - lastSeen_ >= kRestMicros;
    lastSeen_ = nowMicros;
    if (!quiet) return ZmodemAction::None;
    state_ = ZmodemState::Idle;
  }
  ZmodemStep step = zmodemStep(state_, c, autoUpload);
  state_ = step.state;
  return step.action;
}

ZmodemDetector::BlockResult ZmodemDetector::scan(std::span<const uint8_t> bytes, bool autoUpload,
                                                 uint64_t nowMicros) {
  BlockResult result;
  while (result.used < bytes.size()) {
    if (state_ == ZmodemState::Idle) {
      const void* can = std::memchr(bytes.data() + result.used, kCan, bytes.size() - result.used);
      if (!can) {
        result.used = bytes.size();
        break;
      }
      result.used = static_cast<size_t>(static_cast<const uint8_t*>(can) - bytes.data());
    }
    ZmodemAction action = zmodemDetect(bytes[result.used++], autoUpload, nowMicros);
    if (action != ZmodemAction::None) {
      result.action = action;
      break;
    }
  }
  return result;
}

void ZmodemDetector::transferEnded(uint64_t nowMicros) {
  state_ = ZmodemState::Resting;
  lastSeen_ = nowMicros;
}

}  // namespace korv
