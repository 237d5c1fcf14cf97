#pragma once
#include <cstddef>
#include <string>

#include "platform/interruption.h"

class ElapsedClock;

// The summary line a run ends with when it is interrupted (Ctrl+C, SIGTERM,
// a closed console), so that a program reading the run's lines still learns
// how it ended. The line is prepared by the run as it goes, with its counts
// as they stand; the interruption's handler fills in the status it ends with
// and the seconds, and writes it with async-signal-safe calls only: no
// allocation, no stdio.
class InterruptedSummary : public InterruptionStep {
 public:
  explicit InterruptedSummary(ElapsedClock& clock) : clock_(clock) {}
  ~InterruptedSummary() { Disarm(); }
  InterruptedSummary(const InterruptedSummary&) = delete;
  InterruptedSummary& operator=(const InterruptedSummary&) = delete;

  // line: the summary as it stands, a whole JSON line whose "exit_status"
  // and "seconds" are placeholders. Called under an InterruptionHold, so
  // that the handler never reads a line half changed.
  void Prepare(const std::string& line);
  // Whether an interruption writes the line; the run's own summary disarms it.
  void Arm();
  void Disarm();

  void UndoOnInterruption() override;

 private:
  ElapsedClock& clock_;
  std::string line_;
  size_t statusAt_ = 0, statusEnd_ = 0;    // the placeholder's digits
  size_t secondsAt_ = 0, secondsEnd_ = 0;
};
