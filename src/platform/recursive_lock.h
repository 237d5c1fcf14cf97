#pragma once
#include <cstddef>

// A lock that the thread holding it may take again (each Enter needs its
// Leave). One per object that wants one; it cannot be copied or moved because
// the system object must stay where it was set up.
//
// The system's lock lives in an opaque buffer of this object, set up by the
// platform's source, so that no includer of this header sees the system's
// headers (<windows.h> would reach every user of SharedString) and no lock
// costs an allocation of its own.
class RecursiveLock {
 public:
  RecursiveLock();  // throws std::bad_alloc when the system has no room for it
  ~RecursiveLock();
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  void Enter();
  void Leave();

  // Room for the largest system lock of the platforms built for (a 64-bit
  // CRITICAL_SECTION or pthread_mutex_t takes 40 bytes); each platform's
  // source checks that its own fits.
  static constexpr size_t kStorageSize = 64;

 private:
  alignas(alignof(std::max_align_t)) unsigned char storage[kStorageSize];
};

// Holds a RecursiveLock for the life of a scope.
class RecursiveLockHolder {
 public:
  explicit RecursiveLockHolder(RecursiveLock& lock) : lock(lock) { lock.Enter(); }
  ~RecursiveLockHolder() { lock.Leave(); }
  RecursiveLockHolder(const RecursiveLockHolder&) = delete;
  RecursiveLockHolder& operator=(const RecursiveLockHolder&) = delete;

 private:
  RecursiveLock& lock;
};
