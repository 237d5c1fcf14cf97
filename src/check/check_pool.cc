#include "check/check_pool.h"

#include <chrono>
#include <system_error>

#include "check/check_progress.h"
#include "check/file_check.h"
#include "discovery/file_finder.h"
#include "platform/scheduling.h"
#include "platform/worker_thread.h"

// A check's progress, shared with the driver through its slot; the run's
// end stops it.
class CheckPool::SlotProgress : public CheckProgress {
 public:
  SlotProgress(Slot& slot, const std::atomic<bool>& stopping) : slot_(slot), stopping_(stopping) {}
  void Started(uint64_t totalFrames) override {
    slot_.decodedFrames.store(0);
    slot_.totalFrames.store(totalFrames);
    slot_.decoding.store(true);
  }
  bool Reached(uint64_t decodedFrames) override {
    slot_.decodedFrames.store(decodedFrames);
    return !stopping_.load();
  }
  void Ended() override {}

 private:
  Slot& slot_;
  const std::atomic<bool>& stopping_;
};

std::atomic<int> CheckPool::threadsRunning_{0};

CheckPool::CheckPool(const FileFinder& files, int jobs, const DecoderMaker& makeDecoder, Scheduling& scheduling)
    : files_(files), scheduling_(scheduling), slots_(static_cast<size_t>(jobs + kWaitingResults)) {
  for (int job = 0; job < jobs; ++job) decoders_.push_back(makeDecoder());
  for (std::unique_ptr<AudioDecoder>& decoder : decoders_) {
    AudioDecoder* own = decoder.get();
    // Counted before it starts, so that no thread runs uncounted.
    ++threadsRunning_;
    try {
      threads_.emplace_back(new WorkerThread([this, own] {
        Work(*own);
        --threadsRunning_;
      }));
    } catch (const std::system_error&) {
      --threadsRunning_;
      break;  // the threads started so far do the work
    }
  }
}

CheckPool::~CheckPool() { Stop(); }

void CheckPool::SignalStop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_.store(true);
  }
  changed_.notify_all();
}

void CheckPool::Stop() {
  SignalStop();
  for (std::unique_ptr<WorkerThread>& thread : threads_) thread->Join();
}

void CheckPool::Abandon(std::unique_ptr<CheckPool> pool) {
  pool->SignalStop();
  for (std::unique_ptr<WorkerThread>& thread : pool->threads_) thread->Detach();
  static_cast<void>(pool.release());  // still used by the threads that were blocked
}

// The files' list is read only here, under the lock, and a stopped pool
// reads nothing of it: after an abandon the list may be gone by the time a
// thread that was blocked comes back.
int CheckPool::TakeNextFile(std::string* path) {
  std::unique_lock<std::mutex> lock(mutex_);
  const int window = static_cast<int>(slots_.size());
  changed_.wait(lock, [&] {
    return stopping_.load() || nextFile_ >= files_.Count() || nextFile_ < released_ + window;
  });
  if (stopping_.load() || nextFile_ >= files_.Count()) return -1;
  const int index = nextFile_++;
  *path = files_.PathAt(index);
  Slot& slot = SlotOf(index);
  slot.file = index;
  slot.state = State::Opening;
  slot.decoding.store(false);
  return index;
}

void CheckPool::Publish(int index, State state, const FileFindings& findings) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = SlotOf(index);
    slot.findings = findings;
    slot.state = state;
  }
  changed_.notify_all();
}

void CheckPool::Work(AudioDecoder& decoder) {
  scheduling_.LowerWorkerPriority();
  FileCheck check(decoder);
  FileFindings findings;
  std::string path;
  for (int index = TakeNextFile(&path); index >= 0; index = TakeNextFile(&path)) {
    if (!check.Open(path.c_str(), &findings)) {
      Publish(index, State::Checked, findings);
      continue;
    }
    Publish(index, State::Checking, findings);
    SlotProgress progress(SlotOf(index), stopping_);
    check.Check(&findings, progress);
    check.Close();
    // A check the run's end stopped is never shown: its findings are partial.
    if (stopping_.load()) return;
    Publish(index, State::Checked, findings);
  }
}

FileFindings CheckPool::WaitOpened(int index) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = SlotOf(index);
  changed_.wait(lock, [&] { return slot.file == index && slot.state != State::Opening; });
  return slot.findings;
}

bool CheckPool::WaitChecked(int index, int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = SlotOf(index);
  return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                           [&] { return slot.file == index && slot.state == State::Checked; });
}

bool CheckPool::Progress(int index, uint64_t* decodedFrames, uint64_t* totalFrames) const {
  const Slot& slot = SlotOf(index);
  if (!slot.decoding.load()) return false;
  *totalFrames = slot.totalFrames.load();
  *decodedFrames = slot.decodedFrames.load();
  return true;
}

FileFindings CheckPool::Findings(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  return SlotOf(index).findings;
}

void CheckPool::Release(int index) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = index + 1;
  }
  changed_.notify_all();
}
