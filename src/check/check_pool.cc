#include "check/check_pool.h"

#include <chrono>
#include <system_error>

#include "check/check_progress.h"
#include "check/file_check.h"
#include "platform/descriptors.h"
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

CheckPool::CheckPool(const std::vector<const char*>& paths, int jobs, int cores, const DecoderMaker& makeDecoder,
                     Scheduling& scheduling)
    : paths_(paths), cores_(cores), scheduling_(scheduling), slots_(static_cast<size_t>(jobs + kWaitingResults)) {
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
  roomMade_.notify_all();
  published_.notify_all();
  descriptorsFreed_.notify_all();
}

void CheckPool::Stop() {
  SignalStop();
  for (std::unique_ptr<WorkerThread>& thread : threads_) thread->Join();
}

void CheckPool::StopWithoutWaiting() {
  SignalStop();
  for (std::unique_ptr<WorkerThread>& thread : threads_) thread->Detach();
}

// The paths' texts are read only here, under the lock, and a stopped pool
// reads nothing of it: after an abandon the list may be gone by the time a
// thread that was blocked comes back.
int CheckPool::StopStarting() {
  std::lock_guard<std::mutex> lock(mutex_);
  fileLimit_ = nextFile_;
  roomMade_.notify_all();  // the threads waiting for a file take none and end
  return nextFile_;
}

int CheckPool::TakeNextFile(std::string* path, int* cores) {
  std::unique_lock<std::mutex> lock(mutex_);
  const int window = static_cast<int>(slots_.size());
  roomMade_.wait(lock, [&] {
    return stopping_.load() || nextFile_ >= Limit() || nextFile_ < released_ + window;
  });
  if (stopping_.load() || nextFile_ >= Limit()) return -1;
  const int index = nextFile_++;
  *path = paths_[static_cast<size_t>(index)];
  ++holders_;  // from here until its files are closed
  // The checks under way and the files still to take share the cores; while
  // they are more than the cores, each file has one. A check's share is
  // fixed when its file opens.
  const int sharing = holders_ + (Limit() - nextFile_);
  *cores = sharing < cores_ ? cores_ / sharing : 1;
  Slot& slot = SlotOf(index);
  slot.file = index;
  slot.state = State::Opening;
  slot.decoding.store(false);
  return index;
}

void CheckPool::Publish(int index, State state, const FileFindings& findings) {
  bool awaited = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = SlotOf(index);
    slot.findings = findings;
    slot.state = state;
    awaited = index == awaited_;
  }
  // Only the driver waits for a file's state, and only for the file it
  // shows: the files checked ahead of it wake nobody.
  if (awaited) published_.notify_one();
}

void CheckPool::Work(AudioDecoder& decoder) {
  scheduling_.LowerWorkerPriority();
  FileCheck check(decoder);
  FileFindings findings;
  std::string path;
  int cores = 1;
  for (int index = TakeNextFile(&path, &cores); index >= 0; index = TakeNextFile(&path, &cores)) {
    check.SetCores(cores);
    if (!OpenWhenDescriptorsAllow(check, path.c_str(), &findings)) {
      Publish(index, State::Checked, findings);
      continue;
    }
    Publish(index, State::Checking, findings);
    SlotProgress progress(SlotOf(index), stopping_);
    check.Check(&findings, progress);
    check.Close();
    Closed();
    // A check the run's end stopped is never shown: its findings are partial.
    if (stopping_.load()) return;
    Publish(index, State::Checked, findings);
  }
}

// A check that waits holds no descriptor (its failed open closed what it
// had opened), so checks never wait on each other in a circle.
bool CheckPool::OpenWhenDescriptorsAllow(FileCheck& check, const char* path, FileFindings* findings) {
  for (;;) {
    uint64_t closes = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closes = closes_;
    }
    const uint64_t shortages = DescriptorShortagesOnThisThread();
    if (check.Open(path, findings)) return true;
    const bool shortage = DescriptorShortagesOnThisThread() != shortages;
    std::unique_lock<std::mutex> lock(mutex_);
    --holders_;
    if (!shortage || stopping_.load()) return false;
    // A check that closed its files since this open began may have freed
    // the descriptor it lacked: open again at once. Otherwise wait for one,
    // unless no other check holds any (the failure then stands).
    if (closes_ == closes) {
      if (holders_ == 0) return false;
      descriptorsFreed_.wait(lock, [&] { return closes_ != closes || holders_ == 0 || stopping_.load(); });
      if (stopping_.load() || closes_ == closes) return false;
    }
    ++holders_;
  }
}

void CheckPool::Closed() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --holders_;
    ++closes_;
  }
  descriptorsFreed_.notify_all();
}

const char* CheckPool::PathAt(int index) const { return paths_[static_cast<size_t>(index)]; }

FileFindings CheckPool::Opened(int index) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = SlotOf(index);
  awaited_ = index;
  published_.wait(lock, [&] { return slot.file == index && slot.state != State::Opening; });
  return slot.findings;
}

bool CheckPool::WaitChecked(int index, int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = SlotOf(index);
  awaited_ = index;
  return published_.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return slot.file == index && slot.state == State::Checked; });
}

bool CheckPool::Progress(int index, uint64_t* decodedFrames, uint64_t* totalFrames) const {
  const Slot& slot = SlotOf(index);
  if (!slot.decoding.load()) return false;
  *totalFrames = slot.totalFrames.load();
  *decodedFrames = slot.decodedFrames.load();
  return true;
}

FileFindings CheckPool::Checked(int index, CheckProgress& progress) {
  bool started = false;
  while (!WaitChecked(index, started ? kProgressStepMs : 0)) {
    uint64_t decoded = 0;
    uint64_t total = 0;
    if (!Progress(index, &decoded, &total)) {
      WaitChecked(index, kProgressStepMs);  // still opening the correction file or the like
      continue;
    }
    if (!started) progress.Started(total);
    started = true;
    progress.Reached(decoded);
  }
  if (started) progress.Ended();
  std::lock_guard<std::mutex> lock(mutex_);
  return SlotOf(index).findings;
}

void CheckPool::Release(int index) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = index + 1;
  }
  // One file leaves the window: room for one more.
  roomMade_.notify_one();
}
