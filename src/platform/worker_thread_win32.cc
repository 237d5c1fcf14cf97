#include "platform/worker_thread.h"

// A closed console window or Ctrl+C is handled on a thread the system
// starts for it; a worker needs nothing of its own for them.
WorkerThread::WorkerThread(std::function<void()> work) : thread_(std::move(work)) {}
