/*
 * Derives both time sources from one monotonic clock, so setting the system date does not disturb
 * measured times.
 */
#include "platform/clock.h"

#include <time.h>

namespace {

uint64_t MonotonicNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

class PosixClockSource : public ClockSource {
 public:
  uint64_t CounterFrequency() override { return 1000000000u; }
  uint64_t Counter() override { return MonotonicNanoseconds(); }
  // The cast keeps the low 32 bits: the count wraps to 0 after 4,294,967,296 ms, about 49.7 days.
  uint32_t TickCount() override { return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000u); }
};

}  // namespace

ClockSource& SystemClockSource() {
  static PosixClockSource source;
  return source;
}
