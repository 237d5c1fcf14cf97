#include "platform/worker_thread.h"

#include <signal.h>

// A new thread starts with the signal mask of the thread that made it: every
// signal is blocked around its start, so that Ctrl+C never runs the
// interruption's handler on a worker and only the main thread ends the
// program for it.
WorkerThread::WorkerThread(std::function<void()> work) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    thread_ = std::thread(std::move(work));
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}
