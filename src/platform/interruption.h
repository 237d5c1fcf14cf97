#pragma once
#include <cstddef>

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

// The exit status the program ends with for the interruption being handled
// (a shell's 128 + the signal's number on Linux, STATUS_CONTROL_C_EXIT on
// Windows). For a step to read while it runs.
int InterruptedExitStatus();

// Writes to standard output from a step, past any buffer of the program's
// own: async-signal-safe on Linux; on Windows with the CR LF line ends of the
// runtime's text mode, as the rest of standard output has them.
void WriteOutputOnInterruption(const char* text, size_t length);

// Defers the handling of an interruption while it lives, so that what the
// main thread writes under it (a line a program reads) is never cut off in
// its middle: a step then runs once the hold ends, never during it. A hold
// may be taken inside another. An output that blocks the write defers the end as long.
class InterruptionHold {
 public:
  InterruptionHold();
  ~InterruptionHold();
  InterruptionHold(const InterruptionHold&) = delete;
  InterruptionHold& operator=(const InterruptionHold&) = delete;
};
