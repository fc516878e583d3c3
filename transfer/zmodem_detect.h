#pragma once
// The Zmodem start-header detector that the receive pipeline runs on each received character. The
// sequence CAN "B" "0" is the start of a Zmodem hex header after its leading asterisks; the next
// character is the second digit of the frame type: "0" is the sender's request to send (start the
// auto-download), "1" the receiver's readiness (start the automatic upload). Only while
// auto-upload is on can the detector get past CAN "B", so with it off nothing can start and the
// pipeline leaves the step out (active()).
//
// After an automatic transfer the detector rests: what the first transfer left on the line (the
// sender's repeated headers, data after a cancel, still in the receive ring or on the way) must not
// start a second one. It rests until the line has been quiet for kRestMicros: a new offer comes
// after the board has shown its prompt and the user has answered it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace korv {

enum class ZmodemState {
  Idle,     // waiting for CAN
  Can,      // CAN seen
  CanB,     // CAN "B"
  CanB0,    // CAN "B" "0" with auto-upload on: the next character decides
  Resting,  // after an automatic transfer, until the line is quiet
};

enum class ZmodemAction { None, Download, Upload };

struct ZmodemStep {
  ZmodemState state;
  ZmodemAction action;
};

// The transition table (states other than Resting).
ZmodemStep zmodemStep(ZmodemState state, uint8_t c, bool autoUpload);

class ZmodemDetector {
 public:
  static constexpr uint8_t kCan = 24;
  static constexpr uint64_t kRestMicros = 1'000'000;

  // False when the step can be left out of the pipeline altogether.
  static bool active(bool autoUpload) { return autoUpload; }

  // One received character at machine time `nowMicros`; the action to start now, if any.
  ZmodemAction zmodemDetect(uint8_t c, bool autoUpload, uint64_t nowMicros);

  // The same over a block of received text, up to the first action: `used` counts the bytes
  // consumed, the one that started the action included. Text without CAN costs one search while
  // the detector is idle.
  struct BlockResult {
    ZmodemAction action = ZmodemAction::None;
    size_t used = 0;
  };
  BlockResult scan(std::span<const uint8_t> bytes, bool autoUpload, uint64_t nowMicros);

  // Called when an automatic transfer has ended: rest until the line is quiet.
  void transferEnded(uint64_t nowMicros);
  ZmodemState state() const { return state_; }

 private:
  ZmodemState state_ = ZmodemState::Idle;
  uint64_t lastSeen_ = 0;  // while resting: when the last character came
};

}  // namespace korv
