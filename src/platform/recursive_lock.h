#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <pthread.h>
#endif

// A lock that the thread holding it may take again (each Enter needs its
// Leave). One per object that wants one; it cannot be copied or moved because
// the system object must stay where it was set up.
class RecursiveLock {
 public:
  RecursiveLock();  // throws std::bad_alloc when the system has no room for it
  ~RecursiveLock();
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  void Enter();
  void Leave();

 private:
#ifdef _WIN32
  CRITICAL_SECTION section;
#else
  pthread_mutex_t mutex;
#endif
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
