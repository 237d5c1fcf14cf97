#include "support/elapsed_clock.h"

#include "platform/clock.h"

ElapsedClock::Calibration ElapsedClock::calibration_;

ElapsedClock::ElapsedClock() : ElapsedClock(SystemClockSource()) {}

ElapsedClock::ElapsedClock(ClockSource& source) : source_(source) { Restart(); }

// A counter slower than 1,000 counts per second would give no divisor; such a
// counter is treated as absent and the tick count used.
void ElapsedClock::SetUpOnce() {
  const uint64_t frequency = source_.CounterFrequency();
  calibration_.countsPerMs = frequency / 1000;
  calibration_.counterPresent = calibration_.countsPerMs != 0;
  calibration_.done = true;
}

void ElapsedClock::Restart() {
  if (!calibration_.done) SetUpOnce();
  mark_ = calibration_.counterPresent ? source_.Counter() : source_.TickCount();
}

uint32_t ElapsedClock::ElapsedMs() {
  if (calibration_.counterPresent)
    return static_cast<uint32_t>((source_.Counter() - mark_) / calibration_.countsPerMs);
  // Unsigned 32-bit difference: right across a wrap of the tick count.
  return source_.TickCount() - static_cast<uint32_t>(mark_);
}
