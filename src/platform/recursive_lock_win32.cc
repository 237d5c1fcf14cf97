#include "platform/recursive_lock.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <new>

static_assert(sizeof(CRITICAL_SECTION) <= RecursiveLock::kStorageSize, "the section fits the lock's buffer");
static_assert(alignof(CRITICAL_SECTION) <= alignof(std::max_align_t), "the lock's buffer is aligned for the section");

static CRITICAL_SECTION* Section(unsigned char* storage) { return reinterpret_cast<CRITICAL_SECTION*>(storage); }

// A critical section is re-entrant by nature: the owning thread may enter it
// again, and leaves it as often as it entered.
RecursiveLock::RecursiveLock() { InitializeCriticalSection(new (storage) CRITICAL_SECTION); }

RecursiveLock::~RecursiveLock() { DeleteCriticalSection(Section(storage)); }

void RecursiveLock::Enter() { EnterCriticalSection(Section(storage)); }

void RecursiveLock::Leave() { LeaveCriticalSection(Section(storage)); }
