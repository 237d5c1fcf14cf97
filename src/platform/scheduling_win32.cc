#include "platform/scheduling.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

class Win32Scheduling : public Scheduling {
 public:
  // A thread's priority is its own on Windows: each thread lowers its own.
  void LowerPriority() override { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); }
  void LowerWorkerPriority() override { LowerPriority(); }
};

}  // namespace

Scheduling& SystemScheduling() {
  static Win32Scheduling scheduling;
  return scheduling;
}
