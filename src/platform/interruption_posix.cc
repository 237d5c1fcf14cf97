#include "platform/interruption.h"

#include <signal.h>

namespace {

// Ctrl+C, kill's default, a closed terminal, Ctrl+\.
const int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The steps are undone, then the signal's own action ends the program, so
// that the shell sees the program killed by it (and Ctrl+C ends a script's
// loop) as it would without the handler.
void UndoAndEnd(int signalNumber) {
  RunInterruptionSteps();
  signal(signalNumber, SIG_DFL);
  sigset_t pending;
  sigemptyset(&pending);
  sigaddset(&pending, signalNumber);
  sigprocmask(SIG_UNBLOCK, &pending, nullptr);
  raise(signalNumber);
}

}  // namespace

// A signal that the parent set to be ignored (nohup, a background job of a
// shell without job control) stays ignored.
void WatchInterruptions() {
  for (int signalNumber : kInterruptions) {
    struct sigaction current;
    if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction undo = {};
    undo.sa_handler = UndoAndEnd;
    sigemptyset(&undo.sa_mask);
    // Every interruption waits for the one being handled.
    for (int other : kInterruptions) sigaddset(&undo.sa_mask, other);
    sigaction(signalNumber, &undo, nullptr);
  }
}
