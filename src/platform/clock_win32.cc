#include "platform/clock.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <mmsystem.h>

namespace {

class Win32ClockSource : public ClockSource {
 public:
  uint64_t CounterFrequency() override {
    LARGE_INTEGER frequency;
    frequency.QuadPart = 0;
    QueryPerformanceFrequency(&frequency);
    return static_cast<uint64_t>(frequency.QuadPart);
  }
  uint64_t Counter() override {
    LARGE_INTEGER counter;
    counter.QuadPart = 0;
    QueryPerformanceCounter(&counter);
    return static_cast<uint64_t>(counter.QuadPart);
  }
  uint32_t TickCount() override { return GetTickCount(); }
};

// Raises the system timer resolution to 1 ms for the life of the process:
// made before main runs, released at normal exit.
struct TimerResolutionGuard {
  TimerResolutionGuard() { timeBeginPeriod(1); }
  ~TimerResolutionGuard() { timeEndPeriod(1); }
};

const TimerResolutionGuard timerResolution;

}  // namespace

ClockSource& SystemClockSource() {
  static Win32ClockSource source;
  return source;
}
