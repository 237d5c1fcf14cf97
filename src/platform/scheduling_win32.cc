#include "platform/scheduling.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

class Win32Scheduling : public Scheduling {
 public:
  void LowerPriority() override { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); }
};

}  // namespace

Scheduling& SystemScheduling() {
  static Win32Scheduling scheduling;
  return scheduling;
}
