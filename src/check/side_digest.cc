/*
 * Passes filled buffers from one decoding thread to one digest thread through a ring whose indices
 * and count a single mutex guards. Start must succeed before the first RunToFill. For each file,
 * Begin sets the step, RunToFill and Hand alternate, and Finish drains the ring.
 */
#include "check/side_digest.h"

#include <system_error>

#include "platform/worker_thread.h"

SideDigest::SideDigest(uint32_t entriesPerRun) : entriesPerRun_(entriesPerRun) {}

SideDigest::~SideDigest() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quitting_ = true;
  }
  handed_.notify_one();
  thread_.reset();
}

bool SideDigest::Start() {
  if (thread_ != nullptr) return true;
  try {
    thread_.reset(new WorkerThread([this] { Digest(); }));
  } catch (const std::system_error&) {
    return false;
  }
  for (std::unique_ptr<int32_t[]>& run : runs_) run.reset(new int32_t[entriesPerRun_]);
  return true;
}

void SideDigest::Begin(Step step) {
  // Digest calls step_ without the lock, so it may be replaced only once no run waits.
  Finish();
  std::lock_guard<std::mutex> lock(mutex_);
  step_ = std::move(step);
}

int32_t* SideDigest::RunToFill() {
  std::unique_lock<std::mutex> lock(mutex_);
  digested_.wait(lock, [&] { return waiting_ < kRuns; });
  return runs_[next_].get();
}

void SideDigest::Hand(uint32_t frames) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_[next_] = frames;
    next_ = (next_ + 1) % kRuns;
    ++waiting_;
  }
  handed_.notify_one();
}

void SideDigest::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  digested_.wait(lock, [&] { return waiting_ == 0; });
}

// The run being digested stays counted as waiting, so the decode never
// fills it meanwhile.
void SideDigest::Digest() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    handed_.wait(lock, [&] { return waiting_ > 0 || quitting_; });
    // Quitting takes effect only with nothing waiting, so runs already handed are still digested.
    if (waiting_ == 0) return;
    const int run = first_;
    // Unlocked, so the decode can hand further runs during the step.
    lock.unlock();
    step_(runs_[run].get(), frames_[run]);
    lock.lock();
    first_ = (first_ + 1) % kRuns;
    --waiting_;
    digested_.notify_one();
  }
}
