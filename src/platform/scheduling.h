#pragma once

// How the system schedules the program. One real implementation per
// platform and a fake for the tests.
class Scheduling {
 public:
  virtual ~Scheduling() = default;

  // Lowers the program's scheduling priority, so that a long check does not
  // crowd out the user's other work.
  // Called on the thread that starts the run, before any other is started.
  virtual void LowerPriority() = 0;

  // Called first on every thread the run starts to check files, so that it
  // runs at the same lowered priority.
  virtual void LowerWorkerPriority() = 0;
};

Scheduling& SystemScheduling();
