#include "platform/timer.h"

#include "platform/bus.h"
#include "platform/machine.h"

namespace korv {

namespace {
constexpr uint64_t kMicrosPerTickNumerator = 65536ull * 1000000ull;  // one tick = 65536/1193182 s
constexpr uint64_t kTimerHz = 1193182ull;
constexpr uint32_t kTicksPerDay = 1573040;  // the BIOS count wraps at midnight

// Rounded up, so that at this time the tick is really due.
uint64_t tickTime(uint64_t tick) { return (tick * kMicrosPerTickNumerator + kTimerHz - 1) / kTimerHz; }
}  // namespace

uint64_t Timer::nowMicros() const { return machine_.nowMicros(); }

void Timer::refreshClock() { machine_.readWallClock(date_, time_); }

void Timer::advance(uint64_t now) {
  if (ticksRun_ == 0 && nextTickMicros_ == 0) {
    refreshClock();
    biosTicks_ = static_cast<uint32_t>(
        ((time_.hour * 3600 + time_.minute * 60 + time_.second) * kTimerHz * 100 + time_.hundredths * kTimerHz) /
        (65536ull * 100));
    nextTickMicros_ = tickTime(1);
  }
  if (now < nextTickMicros_) return;
  // A machine that was kept from ticking for a long time (a child program ran) catches up at most a
  // second's worth of ticks, as a PC whose interrupts were off would have lost them too.
  uint64_t due = now * kTimerHz / kMicrosPerTickNumerator;
  if (due > ticksRun_ + 19) ticksRun_ = due - 19;
  while (ticksRun_ < due) {
    ++ticksRun_;
    biosTicks_ = (biosTicks_ + 1) % kTicksPerDay;
    refreshClock();
    machine_.bus().callInterrupt(kTickVector);
  }
  nextTickMicros_ = tickTime(ticksRun_ + 1);
}

void Timer::delay(unsigned ms) {
  uint64_t until = machine_.nowMicros() + static_cast<uint64_t>(ms) * 1000;
  while (machine_.nowMicros() < until) machine_.idleUntil(until);
}

}  // namespace korv
