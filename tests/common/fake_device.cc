/*
 * Hands out in-memory files that report each read to the device they came from. A read records
 * itself under the device's mutex, waits there while holding is on, copies its bytes with the
 * mutex free, then signs off. The one condition variable serves both held reads and tests waiting
 * for reads to arrive, so changes are announced with notify_all. Files keep a reference to the
 * device, which must outlive them.
 */
#include "common/fake_device.h"

#include <chrono>

class FakeDevice::File : public ReadableFile {
 public:
  File(FakeDevice& device, std::string name, const std::string& bytes, const FakeReadableFile::Fault& fault)
      : device_(device), name_(std::move(name)), bytes_(bytes, fault) {}

  bool Read(void* bytes, size_t length, size_t* count, std::string* message) override {
    {
      std::unique_lock<std::mutex> lock(device_.mutex_);
      // Held reads stay counted in reading_, so a second read that arrives while one is held
      // raises it to 2 and marks the overlap. The mark is not reset.
      if (++device_.reading_ > 1) device_.overlapped_ = true;
      // Recorded before the bytes are fetched, with the length asked for, so reads that fail or
      // come up short are listed too.
      device_.reads_.push_back(Access{name_, position_, length});
      device_.changed_.notify_all();
      if (device_.holding_) {
        ++device_.held_;
        device_.changed_.notify_all();
        // Waiting gives up the mutex, which lets other reads enter and lets Release take it. The
        // condition is tested again on each wake, since new reads notify the same variable.
        device_.changed_.wait(lock, [&] { return !device_.holding_; });
        --device_.held_;
      }
    }
    // Runs without the mutex, so reads of different files can truly overlap. One file's bytes_ and
    // position_ have no lock of their own: a single file must not be read by two threads at once.
    const bool read = bytes_.Read(bytes, length, count, message);
    position_ += *count;
    std::lock_guard<std::mutex> lock(device_.mutex_);
    --device_.reading_;
    return read;
  }

  bool Seek(uint64_t offset) override {
    position_ = offset;
    return bytes_.Seek(offset);
  }
  uint64_t Size() override { return bytes_.Size(); }
  uint64_t Device() override { return device_.id_; }
  void ReadAhead(uint64_t offset, uint64_t length) override {
    std::lock_guard<std::mutex> lock(device_.mutex_);
    // Only noted down: no bytes move, and neither Reads nor Overlapped is affected.
    device_.readsAhead_.push_back(Access{name_, offset, static_cast<size_t>(length)});
  }

 private:
  FakeDevice& device_;
  std::string name_;
  FakeReadableFile bytes_;
  uint64_t position_ = 0;
};

std::unique_ptr<ReadableFile> FakeDevice::Open(const std::string& name, const std::string& bytes,
                                               const FakeReadableFile::Fault& fault) {
  return std::unique_ptr<ReadableFile>(new File(*this, name, bytes, fault));
}

std::vector<FakeDevice::Access> FakeDevice::Reads() {
  std::lock_guard<std::mutex> lock(mutex_);
  return reads_;
}

std::vector<FakeDevice::Access> FakeDevice::ReadsAhead() {
  std::lock_guard<std::mutex> lock(mutex_);
  return readsAhead_;
}

bool FakeDevice::Overlapped() {
  std::lock_guard<std::mutex> lock(mutex_);
  return overlapped_;
}

void FakeDevice::HoldReads() {
  std::lock_guard<std::mutex> lock(mutex_);
  holding_ = true;
}

bool FakeDevice::WaitUntilHeld() {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return held_ > 0; });
}

void FakeDevice::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Changed under the mutex, so a read between testing holding_ and going to sleep cannot miss
    // it.
    holding_ = false;
  }
  changed_.notify_all();
}

bool FakeDevice::WaitForReads(size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counts reads begun since the device was made, not since this call: after three reads, a count
  // of 3 returns at once and 4 waits for another. A counted read may still be held or running.
  return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return reads_.size() >= count; });
}
