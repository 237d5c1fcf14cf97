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
#include "check/file_findings.h"

class FileFinder;
class Scheduling;
class WorkerThread;

// Checks the files of a search side by side, one thread per job, each file
// taken in the search's order. A file's findings wait for the run driver,
// which takes them in that same order. At most jobs checks are open at
// once, and a file is begun only while fewer than jobs + kWaitingResults
// files wait to be shown: however slow the file shown, memory stays flat.
// Nothing here writes to the console or the report.
class CheckPool {
 public:
  using DecoderMaker = std::function<std::unique_ptr<AudioDecoder>()>;
  static constexpr int kWaitingResults = 2;

  // Starts up to jobs threads (fewer when the system starts no more).
  CheckPool(const FileFinder& files, int jobs, const DecoderMaker& makeDecoder, Scheduling& scheduling);
  ~CheckPool();
  CheckPool(const CheckPool&) = delete;
  CheckPool& operator=(const CheckPool&) = delete;

  int Threads() const { return static_cast<int>(threads_.size()); }

  // Waits until a file is opened or refused: whether it opened, its
  // version, or why not.
  FileFindings WaitOpened(int index);
  // Waits up to ms milliseconds for a file's check to end; true when it has.
  bool WaitChecked(int index, int ms);
  // How far the check of a file has come, for the spinner: its decoded
  // frames and the total they count against; false before decoding began.
  bool Progress(int index, uint64_t* decodedFrames, uint64_t* totalFrames) const;
  // The findings of a checked file.
  FileFindings Findings(int index);
  // The driver is done with a file: its place goes to a later file.
  void Release(int index);
  // Ends the run's checking: each check stops before its next decode call,
  // and every thread has ended when this returns.
  void Stop();
  // Ends the run's checking without waiting for any thread: a check blocked
  // in a read that hangs is never waited for when the run aborts. Each
  // check stops before its next decode call; the pool is left to the
  // process's end, since a blocked thread still uses it.
  static void Abandon(std::unique_ptr<CheckPool> pool);
  // The threads of every pool that have not ended yet: what a test waits
  // for before the things an abandoned pool's threads use go away.
  static int ThreadsRunning() { return threadsRunning_.load(); }

 private:
  enum class State { Waiting, Opening, Checking, Checked };
  struct Slot {
    int file = -1;
    State state = State::Waiting;
    FileFindings findings;
    std::atomic<uint64_t> decodedFrames{0};
    std::atomic<uint64_t> totalFrames{0};
    std::atomic<bool> decoding{false};
  };
  class SlotProgress;

  void Work(AudioDecoder& decoder);
  // Takes the next file once the window has room, its path in *path; -1
  // when the run ends.
  int TakeNextFile(std::string* path);
  Slot& SlotOf(int index) { return slots_[static_cast<size_t>(index) % slots_.size()]; }
  const Slot& SlotOf(int index) const { return slots_[static_cast<size_t>(index) % slots_.size()]; }
  void Publish(int index, State state, const FileFindings& findings);
  void SignalStop();

  const FileFinder& files_;
  Scheduling& scheduling_;
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<AudioDecoder>> decoders_;
  std::vector<std::unique_ptr<WorkerThread>> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int nextFile_ = 0;
  int released_ = 0;
  std::atomic<bool> stopping_{false};
  static std::atomic<int> threadsRunning_;
};
