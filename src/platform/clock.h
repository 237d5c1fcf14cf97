#pragma once
#include <cstdint>

// The system's time sources, as the elapsed clock reads them: a
// high-resolution counter (QueryPerformanceCounter; CLOCK_MONOTONIC in
// nanoseconds on Linux) and a 32-bit millisecond tick count that wraps.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  // Counts per second; 0 when there is no counter.
  virtual uint64_t CounterFrequency() = 0;
  virtual uint64_t Counter() = 0;
  virtual uint32_t TickCount() = 0;
};

ClockSource& SystemClockSource();
