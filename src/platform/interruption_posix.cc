#include "platform/interruption.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

namespace {

// Ctrl+C, kill's default, a closed terminal, Ctrl+\.
const int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The steps are undone, then the signal's own action ends the program, so
// that the shell sees the program killed by it (and Ctrl+C ends a script's
// loop) as it would without the handler.
volatile sig_atomic_t interruptedBy = 0;

sigset_t InterruptionSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : kInterruptions) sigaddset(&set, signalNumber);
  return set;
}

void UndoAndEnd(int signalNumber) {
  interruptedBy = signalNumber;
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

int InterruptedExitStatus() { return 128 + interruptedBy; }

void WriteOutputOnInterruption(const char* text, size_t length) {
  while (length != 0) {
    const ssize_t written = write(STDOUT_FILENO, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // an output gone needs nothing more
    text += written;
    length -= static_cast<size_t>(written);
  }
}

// The worker threads block every signal (worker_thread_posix.cc), so one
// held here waits, pending, for the main thread to take it. Only the
// outermost hold blocks and unblocks.
thread_local int holdDepth = 0;

InterruptionHold::InterruptionHold() {
  if (holdDepth++ != 0) return;
  const sigset_t set = InterruptionSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

InterruptionHold::~InterruptionHold() {
  if (--holdDepth != 0) return;
  const sigset_t set = InterruptionSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}
