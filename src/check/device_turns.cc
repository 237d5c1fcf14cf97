#include "check/device_turns.h"

#include <algorithm>

namespace {

using Readers = std::vector<std::pair<const void*, int>>;

Readers::iterator Find(Readers& readers, const void* reader) {
  return std::find_if(readers.begin(), readers.end(),
                      [reader](const std::pair<const void*, int>& entry) { return entry.first == reader; });
}

}  // namespace

// The first to ask for a device whose turn nobody holds has it at once.
DeviceTurns::Turn::Turn(DeviceTurns& turns, uint64_t device) : turns_(turns), device_(device) {
  std::unique_lock<std::mutex> lock(turns_.mutex_);
  Device& entry = turns_.DeviceOf(device_);
  if (!entry.held) {
    entry.held = true;
    return;
  }
  Waiter waiter;
  entry.line.push_back(&waiter);
  waiter.given.wait(lock, [&] { return waiter.turn; });
}

// The turn passes straight to the next in line, under the lock, so that
// the waiter (and its condition) is still there when it is woken.
DeviceTurns::Turn::~Turn() {
  std::lock_guard<std::mutex> lock(turns_.mutex_);
  Device& entry = turns_.DeviceOf(device_);
  if (entry.line.empty()) {
    entry.held = false;
    return;
  }
  Waiter* next = entry.line.front();
  entry.line.pop_front();
  next->turn = true;
  next->given.notify_one();
}

void DeviceTurns::Enter(uint64_t device, const void* reader) {
  std::lock_guard<std::mutex> lock(mutex_);
  Readers& readers = DeviceOf(device).readers;
  const Readers::iterator found = Find(readers, reader);
  if (found == readers.end()) {
    readers.emplace_back(reader, 1);
  } else {
    ++found->second;
  }
}

// The vector keeps its room: the next reader's Enter allocates nothing.
void DeviceTurns::Leave(uint64_t device, const void* reader) {
  std::lock_guard<std::mutex> lock(mutex_);
  Readers& readers = DeviceOf(device).readers;
  const Readers::iterator found = Find(readers, reader);
  if (found == readers.end() || --found->second > 0) return;
  *found = readers.back();
  readers.pop_back();
}

bool DeviceTurns::Alone(uint64_t device, const void* reader) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Readers& readers = DeviceOf(device).readers;
  return readers.size() == 1 && readers.front().first == reader;
}

int DeviceTurns::Waiting(uint64_t device) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = devices_.find(device);
  return found == devices_.end() ? 0 : static_cast<int>(found->second.line.size());
}
