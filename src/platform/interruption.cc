#include "platform/interruption.h"

#include <atomic>

namespace {

// A fixed table of lock-free slots: a signal handler may read it while the
// program adds or removes a step.
constexpr int kSlots = 8;
std::atomic<InterruptionStep*> steps[kSlots];

}  // namespace

bool AddInterruptionStep(InterruptionStep* step) {
  for (std::atomic<InterruptionStep*>& slot : steps) {
    if (slot.load() == step) return true;
  }
  for (std::atomic<InterruptionStep*>& slot : steps) {
    InterruptionStep* empty = nullptr;
    if (slot.compare_exchange_strong(empty, step)) return true;
  }
  return false;
}

void RemoveInterruptionStep(InterruptionStep* step) {
  for (std::atomic<InterruptionStep*>& slot : steps) {
    InterruptionStep* expected = step;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

// Each step is taken out of its slot before it runs, so that a second
// interruption during the first never runs it twice.
void RunInterruptionSteps() {
  for (std::atomic<InterruptionStep*>& slot : steps) {
    InterruptionStep* step = slot.exchange(nullptr);
    if (step != nullptr) step->UndoOnInterruption();
  }
}
