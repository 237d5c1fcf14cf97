#pragma once
#include <cstdint>

// A process may hold only so many open files at once (on Linux its
// descriptor limit; the system as a whole has one too). A check that meets
// the limit learns nothing of its file, and must not call it bad for that.

// Raises the process's limit of open files as far as it may go (on Linux
// the soft limit to the hard one); nothing on Windows, which sets none.
void RaiseOpenFileLimit();

// How many files the process may hold open at once; a large number where
// the system sets no limit.
int OpenFileLimit();

// The opens on the calling thread so far that failed for want of a
// descriptor (Linux: EMFILE, ENFILE; Windows: ERROR_TOO_MANY_OPEN_FILES).
uint64_t DescriptorShortagesOnThisThread();

// Counts one such failure on the calling thread; the platform's opens call
// it with the system's error.
void NoteOpenFailure(int systemError);

// Whether a system error (errno on Linux, GetLastError on Windows) says the
// process or the system is out of descriptors.
bool IsDescriptorShortage(int systemError);
