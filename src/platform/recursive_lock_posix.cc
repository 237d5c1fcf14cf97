#include "platform/recursive_lock.h"

#include <pthread.h>

#include <new>

static_assert(sizeof(pthread_mutex_t) <= RecursiveLock::kStorageSize, "the mutex fits the lock's buffer");
static_assert(alignof(pthread_mutex_t) <= alignof(std::max_align_t), "the lock's buffer is aligned for the mutex");

static pthread_mutex_t* Mutex(unsigned char* storage) { return reinterpret_cast<pthread_mutex_t*>(storage); }

RecursiveLock::RecursiveLock() {
  // A recursive mutex can only fail to start for want of resources; that is
  // the same condition as a failed allocation, and is reported as one.
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) throw std::bad_alloc();
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  int result = pthread_mutex_init(new (storage) pthread_mutex_t, &attributes);
  pthread_mutexattr_destroy(&attributes);
  if (result != 0) throw std::bad_alloc();
}

RecursiveLock::~RecursiveLock() { pthread_mutex_destroy(Mutex(storage)); }

void RecursiveLock::Enter() { pthread_mutex_lock(Mutex(storage)); }

void RecursiveLock::Leave() { pthread_mutex_unlock(Mutex(storage)); }
