#pragma once
#include "platform/scheduling.h"

// Counts the calls instead of changing the test's own priority.
class FakeScheduling : public Scheduling {
 public:
  void LowerPriority() override { ++priorityLowered; }
  int priorityLowered = 0;
};
