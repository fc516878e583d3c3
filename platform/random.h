#pragma once
// The pseudo-random generator: deterministic for a seed; `randomize` seeds it from the clock.

#include <cstdint>

namespace korv {

class Random {
 public:
  void seed(uint32_t value) { state_ = value ? value : 1; }
  // A number from 0 to range-1 (0 when range is 0).
  uint32_t next(uint32_t range) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return range ? state_ % range : 0;
  }
  uint32_t state() const { return state_; }

 private:
  uint32_t state_ = 2463534242u;
};

}  // namespace korv
