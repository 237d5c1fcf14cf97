#include "platform/recursive_lock.h"

#include <new>

RecursiveLock::RecursiveLock() {
  // A recursive mutex can only fail to start for want of resources; that is
  // the same condition as a failed allocation, and is reported as one.
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) throw std::bad_alloc();
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  int result = pthread_mutex_init(&mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  if (result != 0) throw std::bad_alloc();
}

RecursiveLock::~RecursiveLock() { pthread_mutex_destroy(&mutex); }

void RecursiveLock::Enter() { pthread_mutex_lock(&mutex); }

void RecursiveLock::Leave() { pthread_mutex_unlock(&mutex); }
