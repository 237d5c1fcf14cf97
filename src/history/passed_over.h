#pragma once
#include <cstdint>
#include <vector>

#include "history/check_history.h"

// The files a run may pass over: those that checked out less than within
// seconds before now and have not been changed since. A file that was bad,
// or that the history has never seen, is always checked. Returns the files
// to check, in their order; *passedOver gets how many were left out.
std::vector<const char*> WithoutRecentlyPassed(const std::vector<const char*>& paths, CheckHistory& history,
                                               int64_t now, uint64_t within, int* passedOver);
