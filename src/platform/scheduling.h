#pragma once

// How the system schedules the program. One real implementation per
// platform and a fake for the tests.
class Scheduling {
 public:
  virtual ~Scheduling() = default;

  // Lowers the program's scheduling priority, so that a long check does not
  // crowd out the user's other work.
  virtual void LowerPriority() = 0;
};

Scheduling& SystemScheduling();
