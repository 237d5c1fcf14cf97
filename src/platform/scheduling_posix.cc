#include "platform/scheduling.h"

#include <sys/resource.h>

namespace {

class PosixScheduling : public Scheduling {
 public:
  // Two steps below normal, as the lowest thread priority is on Windows.
  // On Linux the nice value belongs to the thread: this lowers the one
  // that starts the run, and every thread it starts after inherits it.
  void LowerPriority() override { setpriority(PRIO_PROCESS, 0, getpriority(PRIO_PROCESS, 0) + 2); }
  // Inherited already: lowering it here again would lower it twice.
  void LowerWorkerPriority() override {}
};

}  // namespace

Scheduling& SystemScheduling() {
  static PosixScheduling scheduling;
  return scheduling;
}
