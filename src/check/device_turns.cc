#include "check/device_turns.h"

DeviceTurns::Turn::Turn(DeviceTurns& turns, uint64_t device) : turns_(turns), device_(device) {
  std::unique_lock<std::mutex> lock(turns_.mutex_);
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
  turns_.passed_.notify_all();
}

bool DeviceTurns::Turn::OthersWaiting() const {
  std::lock_guard<std::mutex> lock(turns_.mutex_);
  const Queue& queue = turns_.devices_[device_];
  return queue.nextTicket - queue.serving > 1;
}
