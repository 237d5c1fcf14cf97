#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

// The reads of one device take turns, first come first served: a long read
// of one file on a spinning disk is never broken up by another check's
// reads of the same disk, so its head stays where the file lies. Reads of
// two devices go side by side. A read that hangs holds up only the checks
// that wait for its own device. A turn given back wakes the one check next
// in line, never all that wait: many jobs on one disk cost no more than a
// few.
class DeviceTurns {
 public:
  // The device's turn, held while the object lives.
  class Turn {
   public:
    Turn(DeviceTurns& turns, uint64_t device);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    DeviceTurns& turns_;
    uint64_t device_;
  };

  // A reader (one check: its file and its correction file) has a file of
  // the device open from Enter to Leave.
  void Enter(uint64_t device, const void* reader);
  void Leave(uint64_t device, const void* reader);
  // Whether no other reader has a file of the device open.
  bool Alone(uint64_t device, const void* reader);
  // How many reads wait for the device's turn now.
  int Waiting(uint64_t device);

 private:
  // A check waiting for its turn, on its own stack.
  struct Waiter {
    std::condition_variable given;
    bool turn = false;
  };
  // The device is read by the holder of its turn; the others wait in line.
  // Its readers: each reader with its count of open files. A device once
  // seen is kept for the object's life (a run reads a few), so that taking
  // a turn or opening a file allocates nothing while others wait for the
  // lock: with many small files the lock is taken several times a file.
  struct Device {
    bool held = false;
    std::deque<Waiter*> line;
    std::vector<std::pair<const void*, int>> readers;
  };

  Device& DeviceOf(uint64_t device) { return devices_[device]; }

  std::mutex mutex_;
  std::map<uint64_t, Device> devices_;
};
