#pragma once
#include <functional>
#include <thread>

// A thread of the program's own beside the one that runs it, doing a share
// of the work. It takes none of the interruptions (Ctrl+C, a closed
// terminal): those are handled where the program started, as in a run on
// one thread. The work is done before the object goes away.
class WorkerThread {
 public:
  // Throws std::system_error when the system starts no more threads.
  explicit WorkerThread(std::function<void()> work);
  ~WorkerThread() { Join(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // Lets the thread run on unwaited: one blocked in the system (a read that
  // never returns) cannot be joined, and the process's end ends it.
  void Detach() {
    if (thread_.joinable()) thread_.detach();
  }

 private:
  std::thread thread_;
};
