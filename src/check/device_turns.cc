#include "check/device_turns.h"

// A device in devices_ is being read: the first to ask for it when it is
// not has the turn at once.
DeviceTurns::Turn::Turn(DeviceTurns& turns, uint64_t device) : turns_(turns), device_(device) {
  std::unique_lock<std::mutex> lock(turns_.mutex_);
  const auto entered = turns_.devices_.emplace(device_, Queue());
  if (entered.second) return;
  Waiter waiter;
  entered.first->second.line.push_back(&waiter);
  waiter.given.wait(lock, [&] { return waiter.turn; });
}

// The turn passes straight to the next in line, under the lock, so that
// the waiter (and its condition) is still there when it is woken.
DeviceTurns::Turn::~Turn() {
  std::lock_guard<std::mutex> lock(turns_.mutex_);
  const auto queue = turns_.devices_.find(device_);
  std::deque<Waiter*>& line = queue->second.line;
  if (line.empty()) {
    turns_.devices_.erase(queue);
    return;
  }
  Waiter* next = line.front();
  line.pop_front();
  next->turn = true;
  next->given.notify_one();
}

void DeviceTurns::Enter(uint64_t device, const void* reader) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++readers_[device][reader];
}

void DeviceTurns::Leave(uint64_t device, const void* reader) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::map<const void*, int>& readers = readers_[device];
  if (--readers[reader] == 0) readers.erase(reader);
  if (readers.empty()) readers_.erase(device);
}

bool DeviceTurns::Alone(uint64_t device, const void* reader) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::map<const void*, int>& readers = readers_[device];
  return readers.size() == 1 && readers.count(reader) == 1;
}

int DeviceTurns::Waiting(uint64_t device) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto queue = devices_.find(device);
  return queue == devices_.end() ? 0 : static_cast<int>(queue->second.line.size());
}
