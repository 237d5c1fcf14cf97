#pragma once
#include "platform/clock.h"

// A clock source whose readings the test sets.
class FakeClockSource : public ClockSource {
 public:
  uint64_t frequency = 1000000000u;
  uint64_t counter = 0;
  uint32_t ticks = 0;

  uint64_t CounterFrequency() override { return frequency; }
  uint64_t Counter() override { return counter; }
  uint32_t TickCount() override { return ticks; }

  // Moves both sources on by ms milliseconds.
  void Advance(uint32_t ms) {
    counter += frequency / 1000 * ms;
    ticks += ms;
  }
};
