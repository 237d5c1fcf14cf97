#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class WorkerThread;

// Digests a file's decoded audio on a thread of its own beside the decode:
// the decoding thread fills one of a few runs while this thread digests the
// runs before it, in the order they were filled. The decode waits only when
// every run still waits for the digest, the digest only when the decode has
// filled none: a few runs bound the audio held, whatever the file.
class SideDigest {
 public:
  static constexpr int kRuns = 3;
  using Step = std::function<void(int32_t* samples, uint32_t frames)>;

  // Runs of entriesPerRun samples each, made when the thread starts.
  explicit SideDigest(uint32_t entriesPerRun);
  ~SideDigest();
  SideDigest(const SideDigest&) = delete;
  SideDigest& operator=(const SideDigest&) = delete;

  // False when the system starts no thread.
  bool Start();

  // Begins a file: each run handed from now on goes to step.
  void Begin(Step step);
  // The next run to fill, once the digest is done with it.
  int32_t* RunToFill();
  // Hands the run last given by RunToFill, filled with frames frames.
  void Hand(uint32_t frames);
  // Waits until every run handed has been digested.
  void Finish();

 private:
  void Digest();

  const uint32_t entriesPerRun_;
  std::unique_ptr<int32_t[]> runs_[kRuns];
  uint32_t frames_[kRuns] = {};
  Step step_;
  std::mutex mutex_;
  std::condition_variable handed_;    // the digest thread waits here for a run
  std::condition_variable digested_;  // the decoding thread waits here for room
  int next_ = 0;     // the run to fill next
  int first_ = 0;    // the oldest run handed and not yet digested
  int waiting_ = 0;  // runs handed and not yet digested
  bool quitting_ = false;
  std::unique_ptr<WorkerThread> thread_;
};
