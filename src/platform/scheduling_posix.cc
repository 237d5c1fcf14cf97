#include "platform/scheduling.h"

#include <sys/resource.h>

namespace {

class PosixScheduling : public Scheduling {
 public:
  // Two steps below normal, as the lowest thread priority is on Windows.
  void LowerPriority() override { setpriority(PRIO_PROCESS, 0, getpriority(PRIO_PROCESS, 0) + 2); }
};

}  // namespace

Scheduling& SystemScheduling() {
  static PosixScheduling scheduling;
  return scheduling;
}
