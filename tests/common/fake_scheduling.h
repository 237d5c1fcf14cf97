#pragma once
#include <atomic>

#include "platform/scheduling.h"

// Counts the calls instead of changing the test's own priority.
class FakeScheduling : public Scheduling {
 public:
  void LowerPriority() override { ++priorityLowered; }
  void LowerWorkerPriority() override { ++workerPriorityLowered; }
  int priorityLowered = 0;
  std::atomic<int> workerPriorityLowered{0};
};
