#pragma once
// Time as the PC kept it: the timer tick (1193182 / 65536 Hz, about 18.2 a second) that runs the
// interrupt 1Ch chain, the BIOS tick count since midnight, the DOS date and time of day, and the
// millisecond delay.
//
// Reading the time of day is cheap (it is kept from the tick, as the BIOS did), because the
// terminal's status line reads it after every received character.

#include <cstdint>

namespace korv {

class Machine;

constexpr double kTicksPerSecond = 1193182.0 / 65536.0;  // 18.2065...
constexpr uint8_t kTickVector = 0x1C;
constexpr uint8_t kTimerIrqVector = 0x08;

struct DosDate {
  int year = 1980, month = 1, day = 1, dayOfWeek = 2;  // dayOfWeek 0 = Sunday
};
struct DosTime {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Timer {
 public:
  explicit Timer(Machine& machine) : machine_(machine) {}

  // Ticks since midnight (the BIOS count at 0040:006C).
  uint32_t biosTicks() const { return biosTicks_; }
  DosDate date() const { return date_; }
  DosTime timeOfDay() const { return time_; }
  // Waits at least `ms` milliseconds, with the machine's idle step (ticks and input go on).
  void delay(unsigned ms);
  // Microseconds of machine time since the machine started (monotonic; virtual on the sim machine).
  uint64_t nowMicros() const;

  // Called by the machine: runs due ticks up to `nowMicros` (each one: BIOS count, then INT 1Ch),
  // and refreshes date and time of day from the wall clock.
  void advance(uint64_t nowMicros);
  // When the next tick is due, in machine microseconds.
  uint64_t nextTickMicros() const { return nextTickMicros_; }

 private:
  void refreshClock();
  Machine& machine_;
  uint32_t biosTicks_ = 0;
  uint64_t ticksRun_ = 0;
  uint64_t nextTickMicros_ = 0;
  DosDate date_{};
  DosTime time_{};
};

}  // namespace korv
