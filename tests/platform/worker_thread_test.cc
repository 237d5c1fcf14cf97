#include "platform/worker_thread.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/scheduling.h"

namespace {

int ThreadNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }

// On Linux the nice value is each thread's own: the run lowers that of its
// main thread before it starts its workers, which start with it, and
// lowering theirs once more would lower it twice. Done on a thread of the
// test's own, so that the test's priority stays as it is.
TEST(WorkerThread, StartsAtThePriorityOfTheThreadThatLoweredIts) {
  int before = 0;
  int lowered = 0;
  int worker = 0;
  std::thread run([&] {
    before = ThreadNice();
    SystemScheduling().LowerPriority();
    lowered = ThreadNice();
    WorkerThread thread([&] {
      SystemScheduling().LowerWorkerPriority();
      worker = ThreadNice();
    });
  });
  run.join();
  EXPECT_EQ(lowered, before + 2 > 19 ? 19 : before + 2);
  EXPECT_EQ(worker, lowered);
}

// Ctrl+C and the other interruptions are handled on the thread that started
// the run: a worker blocks them all.
TEST(WorkerThread, TakesNoSignals) {
  sigset_t mask;
  WorkerThread thread([&] { pthread_sigmask(SIG_SETMASK, nullptr, &mask); });
  thread.Join();
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) EXPECT_EQ(sigismember(&mask, signalNumber), 1);
  sigset_t own;
  pthread_sigmask(SIG_SETMASK, nullptr, &own);
  EXPECT_EQ(sigismember(&own, SIGINT), 0);  // the starting thread's mask is as it was
}

}  // namespace
