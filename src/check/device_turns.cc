/*
 * Serves each device's reads in ticket order and counts each reader's open files there, under one
 * mutex that is free during a turn.
 */
#include "check/device_turns.h"

DeviceTurns::Turn::Turn(DeviceTurns& turns, uint64_t device) : turns_(turns), device_(device) {
  std::unique_lock<std::mutex> lock(turns_.mutex_);
  // The reference outlasts the wait: map nodes never move, and an unserved ticket keeps this entry
  // from being erased.
  Queue& queue = turns_.devices_[device_];
  const uint64_t ticket = queue.nextTicket++;
  turns_.passed_.wait(lock, [&] { return queue.serving == ticket; });
}

DeviceTurns::Turn::~Turn() {
  {
    std::lock_guard<std::mutex> lock(turns_.mutex_);
    Queue& queue = turns_.devices_[device_];
    if (++queue.serving == queue.nextTicket) turns_.devices_.erase(device_);
  }
  // Waiters of all devices share this condition, so waking just one could miss the next ticket's
  // holder.
  turns_.passed_.notify_all();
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
  // The turn's holder is not waiting: nextTicket 3 and serving 0 give 2.
  return queue == devices_.end() ? 0 : static_cast<int>(queue->second.nextTicket - queue->second.serving - 1);
}
