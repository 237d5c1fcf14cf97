#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "check/audio_decoder.h"
#include "check/file_checks.h"
#include "check/file_findings.h"

class FileCheck;
class Scheduling;
class WorkerThread;

// Checks the files of a run side by side, one thread per job, each file
// taken in the search's order. A file's findings wait for the run driver,
// which takes them in that same order. At most jobs checks are open at
// once, and a file is begun only while fewer than jobs + kWaitingResults
// files wait to be shown (jobs batches + kWaitingResults while the files
// are taken in batches): however slow the file shown, memory stays flat.
// While many more files are left than threads, a thread takes a batch of
// them at once, so that the lock and the wake-up of a hand-over are paid
// once a batch, not once a file; the batches shrink towards the run's end
// so that its last files still spread over every thread. Each hand-over
// wakes one thread, never all: many more jobs than cores cost next to
// nothing. Nothing here writes to the console or the report.
class CheckPool : public FileChecks {
 public:
  using DecoderMaker = std::function<std::unique_ptr<AudioDecoder>()>;
  static constexpr int kWaitingResults = 2;
  // The most files a thread takes at once.
  static constexpr int kBatchFiles = 8;
  // How often the check of the file shown is looked at while it goes on:
  // about as often as a decode call of a 44.1 kHz stereo file on one core.
  static constexpr int kProgressStepMs = 40;

  // Starts up to jobs threads (fewer when the system starts no more). The
  // paths' texts outlive the pool's use of them: a stopped pool reads none.
  // The files of a run that would leave some of its cores idle (the last
  // ones, or fewer files than cores) share those cores among them.
  // quick: as FileCheck::SetQuick.
  CheckPool(const std::vector<const char*>& paths, int jobs, int cores, const DecoderMaker& makeDecoder,
            Scheduling& scheduling, bool quick = false);
  ~CheckPool() override;
  CheckPool(const CheckPool&) = delete;
  CheckPool& operator=(const CheckPool&) = delete;

  int Threads() const { return static_cast<int>(threads_.size()); }

  const char* PathAt(int index) const override;
  FileFindings Opened(int index) override;
  // Looks at the check every kProgressStepMs until it has ended.
  FileFindings Checked(int index, CheckProgress& progress) override;
  // Its place goes to a later file.
  void Release(int index) override;
  // The threads take no further file; those taken are checked to the end.
  int StopStarting() override;
  // Each check stops before its next decode call, and every thread has
  // ended when this returns.
  void Stop() override;
  // The threads of every pool that have not ended yet: what a test waits
  // for before the things an abandoned pool's threads use go away.
  static int ThreadsRunning() { return threadsRunning_.load(); }

 protected:
  // Its threads are let go: one blocked in a read that hangs is never
  // waited for.
  void StopWithoutWaiting() override;

 private:
  enum class State { Waiting, Opening, Checking, Checked };
  struct Slot {
    int file = -1;
    State state = State::Waiting;
    FileFindings findings;
    std::atomic<uint64_t> decodedFrames{0};
    std::atomic<uint64_t> totalFrames{0};
    std::atomic<bool> decoding{false};
    // Whether its thread has begun the file or a time limit came first:
    // the one that changes it from Pending decides, without the lock.
    std::atomic<int> begun{kPending};
  };
  static constexpr int kPending = 0;
  static constexpr int kBegun = 1;
  static constexpr int kCancelled = 2;
  class SlotProgress;

  void Work(AudioDecoder& decoder);
  // Opens a file for check; a refusal for want of a descriptor, which says
  // nothing of the file, is tried again once another check has closed its
  // files. False when the file did not open for reasons of its own, or no
  // other check holds a file that could free one (the limit is too small
  // for one check: the failure stands).
  bool OpenWhenDescriptorsAllow(FileCheck& check, const char* path, FileFindings* findings);
  // A check of this pool closed its files; its findings are published in
  // the same hold of the lock unless the run is stopping (false then).
  // holdNext: the thread goes on to the next file of its batch, which holds
  // files from now on.
  bool ClosedAndPublish(int index, const FileFindings& findings, bool holdNext);
  // Takes the next batch of files once the window has room for it: their
  // paths in *paths, the cores each check may use in *cores; the first
  // file's index, -1 when the run ends.
  int TakeNextFiles(std::vector<std::string>* paths, int* cores);
  // How many files a thread takes at once now, and how far ahead of the
  // file shown files are begun; under the lock.
  int BatchNow() const;
  int Ahead(int batch) const;
  bool RoomFor(int batch) const;
  // Claims the file for its thread; false when a time limit came first
  // (the rest of its batch is not begun either).
  bool Begin(int index);
  // The thread holds no file of its batch after all.
  void DropHold();
  int FileCount() const { return static_cast<int>(paths_.size()); }
  int Limit() const { return fileLimit_ < 0 ? FileCount() : fileLimit_; }
  Slot& SlotOf(int index) { return slots_[static_cast<size_t>(index) % slots_.size()]; }
  const Slot& SlotOf(int index) const { return slots_[static_cast<size_t>(index) % slots_.size()]; }
  void Publish(int index, State state, const FileFindings& findings, bool holdNext = false);
  // Under the lock: sets the file's findings and state; whether the driver
  // waits for that file.
  bool SetPublished(int index, State state, const FileFindings& findings);
  void SignalStop();
  // Waits up to ms milliseconds for a file's check to end; true when it has.
  bool WaitChecked(int index, int ms);
  // How far the check of a file has come: its decoded frames and the total
  // they count against; false before decoding began.
  bool Progress(int index, uint64_t* decodedFrames, uint64_t* totalFrames) const;

  const std::vector<const char*> paths_;
  const int jobs_;
  const int cores_;
  Scheduling& scheduling_;
  const bool quick_;
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<AudioDecoder>> decoders_;
  std::vector<std::unique_ptr<WorkerThread>> threads_;
  std::mutex mutex_;
  std::condition_variable published_;  // the driver waits here for the file it shows
  int awaited_ = -1;                   // that file's index
  std::condition_variable roomMade_;   // the threads wait here for room in the window
  int waitingForRoom_ = 0;
  std::condition_variable descriptorsFreed_;  // threads refused a descriptor wait here
  int waitingForDescriptors_ = 0;
  int holders_ = 0;  // checks that hold files, or have taken a file and are about to
  // Checks that have closed their files: changed under the lock, read
  // without it before an open.
  std::atomic<uint64_t> closes_{0};
  int nextFile_ = 0;
  int fileLimit_ = -1;  // no file at or past it is taken; -1: every file
  int released_ = 0;
  std::atomic<bool> stopping_{false};
  static std::atomic<int> threadsRunning_;
};
