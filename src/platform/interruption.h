#pragma once

// What the program undoes when it is ended early: Ctrl+C, SIGTERM, a closed
// terminal (SIGHUP) or a closed console window. Each registered step runs
// once, in that order, before the program ends as the interruption would
// have ended it. A step runs in a signal handler on Linux (async-signal-safe
// calls only, nothing allocated) and on a thread of its own on Windows.
class InterruptionStep {
 public:
  virtual void UndoOnInterruption() = 0;

 protected:
  ~InterruptionStep() = default;
};

// Installs the platform's handlers. Called once, at the start of the program.
void WatchInterruptions();

// Registers a step; false when every slot is taken (the step is then not
// run). A step is registered at most once.
bool AddInterruptionStep(InterruptionStep* step);
// Unregisters a step, before its object goes away.
void RemoveInterruptionStep(InterruptionStep* step);

// Runs every registered step; the platform's handler calls it.
void RunInterruptionSteps();
