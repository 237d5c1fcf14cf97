#include "platform/recursive_lock.h"

// A critical section is re-entrant by nature: the owning thread may enter it
// again, and leaves it as often as it entered.
RecursiveLock::RecursiveLock() { InitializeCriticalSection(&section); }

RecursiveLock::~RecursiveLock() { DeleteCriticalSection(&section); }

void RecursiveLock::Enter() { EnterCriticalSection(&section); }

void RecursiveLock::Leave() { LeaveCriticalSection(&section); }
