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
                     Scheduling& scheduling, bool quick)
    : paths_(paths), jobs_(jobs), cores_(cores), scheduling_(scheduling), quick_(quick),
      slots_(static_cast<size_t>(jobs * kBatchFiles + kWaitingResults)) {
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
// thread that was blocked comes back. The files of a batch a thread has
// taken count as begun: they are checked and shown.
int CheckPool::StopStarting() {
  std::lock_guard<std::mutex> lock(mutex_);
  fileLimit_ = nextFile_;
  // A file taken in a batch but not yet begun is never begun: the run
  // shows the files before the first such one. A later batch's file already
  // under way is checked to no use and never shown.
  int shown = nextFile_;
  for (int index = released_; index < nextFile_; ++index) {
    int pending = kPending;
    if (SlotOf(index).begun.compare_exchange_strong(pending, kCancelled) && index < shown) shown = index;
  }
  roomMade_.notify_all();  // the threads waiting for a file take none and end
  return shown;
}

bool CheckPool::Begin(int index) {
  int pending = kPending;
  return SlotOf(index).begun.compare_exchange_strong(pending, kBegun);
}

void CheckPool::DropHold() {
  std::lock_guard<std::mutex> lock(mutex_);
  --holders_;
}

// Files are taken in batches while each thread would still find at least
// four batches left (guided: the batch shrinks with what is left), so that
// the last files of a run go one by one to whichever thread is free. The
// files of a batch wait for the one before them: a file that hangs holds up
// those its thread took with it, and nothing else.
int CheckPool::BatchNow() const {
  const int left = Limit() - nextFile_;
  const int batch = left / (4 * jobs_);
  return batch < 1 ? 1 : (batch > kBatchFiles ? kBatchFiles : batch);
}

int CheckPool::Ahead(int batch) const { return jobs_ * batch + kWaitingResults; }

bool CheckPool::RoomFor(int batch) const {
  return stopping_.load() || nextFile_ >= Limit() || nextFile_ + batch <= released_ + Ahead(batch);
}

int CheckPool::TakeNextFiles(std::vector<std::string>* paths, int* cores) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!RoomFor(BatchNow())) {
    ++waitingForRoom_;
    roomMade_.wait(lock, [&] { return RoomFor(BatchNow()); });
    --waitingForRoom_;
  }
  if (stopping_.load() || nextFile_ >= Limit()) return -1;
  const int first = nextFile_;
  const int batch = BatchNow();
  nextFile_ += batch;
  paths->clear();
  for (int index = first; index < nextFile_; ++index) {
    paths->push_back(paths_[static_cast<size_t>(index)]);
    Slot& slot = SlotOf(index);
    slot.file = index;
    slot.state = State::Opening;
    slot.decoding.store(false);
    slot.begun.store(kPending);
  }
  ++holders_;  // the batch's first file, from here until its files are closed
  // The checks under way and the files still to take share the cores; while
  // they are more than the cores, each file has one. A check's share is
  // fixed when its file opens.
  const int sharing = holders_ + (Limit() - nextFile_);
  *cores = sharing < cores_ ? cores_ / sharing : 1;
  // Room for more than this batch: the next thread waiting takes it.
  if (waitingForRoom_ > 0 && RoomFor(BatchNow())) roomMade_.notify_one();
  return first;
}

bool CheckPool::SetPublished(int index, State state, const FileFindings& findings) {
  Slot& slot = SlotOf(index);
  slot.findings = findings;
  slot.state = state;
  return index == awaited_;
}

void CheckPool::Publish(int index, State state, const FileFindings& findings, bool holdNext) {
  bool awaited = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    awaited = SetPublished(index, state, findings);
    if (holdNext) ++holders_;
  }
  // Only the driver waits for a file's state, and only for the file it
  // shows: the files checked ahead of it wake nobody.
  if (awaited) published_.notify_one();
}

void CheckPool::Work(AudioDecoder& decoder) {
  scheduling_.LowerWorkerPriority();
  FileCheck check(decoder);
  check.SetQuick(quick_);
  FileFindings findings;
  std::vector<std::string> paths;
  int cores = 1;
  for (int first = TakeNextFiles(&paths, &cores); first >= 0; first = TakeNextFiles(&paths, &cores)) {
    check.SetCores(cores);
    const int count = static_cast<int>(paths.size());
    for (int k = 0; k < count; ++k) {
      if (stopping_.load()) return;  // the rest of the batch is never shown
      const int index = first + k;
      if (!Begin(index)) {
        DropHold();
        break;
      }
      const bool more = k + 1 < count;
      if (!OpenWhenDescriptorsAllow(check, paths[static_cast<size_t>(k)].c_str(), &findings)) {
        Publish(index, State::Checked, findings, more);
        continue;
      }
      Publish(index, State::Checking, findings);
      SlotProgress progress(SlotOf(index), stopping_);
      check.Check(&findings, progress);
      check.Close();
      // A check the run's end stopped is never shown: its findings are partial.
      if (!ClosedAndPublish(index, findings, more)) return;
    }
  }
}

// A check that waits holds no descriptor (its failed open closed what it
// had opened), so checks never wait on each other in a circle.
bool CheckPool::OpenWhenDescriptorsAllow(FileCheck& check, const char* path, FileFindings* findings) {
  for (;;) {
    const uint64_t closes = closes_.load();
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
      ++waitingForDescriptors_;
      descriptorsFreed_.wait(lock, [&] { return closes_ != closes || holders_ == 0 || stopping_.load(); });
      --waitingForDescriptors_;
      if (stopping_.load() || closes_ == closes) return false;
    }
    ++holders_;
  }
}

bool CheckPool::ClosedAndPublish(int index, const FileFindings& findings, bool holdNext) {
  bool awaited = false;
  bool descriptorsAwaited = false;
  bool stopping = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --holders_;
    ++closes_;
    descriptorsAwaited = waitingForDescriptors_ > 0;
    stopping = stopping_.load();
    if (!stopping) {
      awaited = SetPublished(index, State::Checked, findings);
      if (holdNext) ++holders_;
    }
  }
  // A close wakes the checks refused a descriptor only when there are any.
  if (descriptorsAwaited) descriptorsFreed_.notify_all();
  if (awaited) published_.notify_one();
  return !stopping;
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
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = index + 1;
    // One file leaves the window: a thread waiting is woken once there is
    // room for its whole batch, not at every file.
    wake = waitingForRoom_ > 0 && RoomFor(BatchNow());
  }
  if (wake) roomMade_.notify_one();
}
