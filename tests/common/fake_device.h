#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "common/fake_readable_file.h"
#include "platform/file_system.h"

// A disk of the tests: its files are bytes in memory (with a stretch that
// fails, as FakeReadableFile's), and it records every read that reaches
// it, in order, and every stretch the system was asked to read ahead.
// It tells whether two reads of it ever ran at once, and while holding is
// on, a read waits in the middle until Release, so that a test can see
// who else reads meanwhile.
class FakeDevice {
 public:
  struct Access {
    std::string file;
    uint64_t offset;
    size_t length;
    bool operator==(const Access& other) const {
      return file == other.file && offset == other.offset && length == other.length;
    }
    friend void PrintTo(const Access& access, std::ostream* out) {
      *out << access.file << " " << access.length << " bytes at " << access.offset;
    }
  };

  explicit FakeDevice(uint64_t id) : id_(id) {}

  std::unique_ptr<ReadableFile> Open(const std::string& name, const std::string& bytes,
                                     const FakeReadableFile::Fault& fault = FakeReadableFile::Fault());

  std::vector<Access> Reads();
  std::vector<Access> ReadsAhead();
  bool Overlapped();

  void HoldReads();
  // Waits until a read is held; false when none came within a minute.
  bool WaitUntilHeld();
  void Release();
  // Waits until reads have been made in all; false when they were not within a minute.
  bool WaitForReads(size_t count);

 private:
  class File;

  uint64_t id_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Access> reads_;
  std::vector<Access> readsAhead_;
  int reading_ = 0;
  bool overlapped_ = false;
  bool holding_ = false;
  int held_ = 0;
};
