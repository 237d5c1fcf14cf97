#pragma once
#include <atomic>
#include <string>
#include <thread>

// A named pipe at a path, fed with the given bytes by a thread of its own as
// soon as a reader opens it. A program reading a WavPack file through it
// cannot seek, so the library cannot look ahead for the file's length.
class PipeFeeder {
 public:
  PipeFeeder(const std::string& path, std::string bytes);
  ~PipeFeeder();  // stops waiting for a reader and joins the thread
  PipeFeeder(const PipeFeeder&) = delete;
  PipeFeeder& operator=(const PipeFeeder&) = delete;

  // Whether a reader opened the pipe and took every byte (after the reader ended).
  bool FedAll() const { return fedAll_; }

 private:
  void Feed();

  std::string path_;
  std::string bytes_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> fedAll_{false};
  std::thread thread_;
};
