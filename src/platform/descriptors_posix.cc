#include <errno.h>
#include <sys/resource.h>

#include <climits>

#include "platform/descriptors.h"

bool IsDescriptorShortage(int systemError) { return systemError == EMFILE || systemError == ENFILE; }

// An unlimited hard limit is no number setrlimit takes for open files; the
// soft limit then stays.
void RaiseOpenFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max || limit.rlim_max == RLIM_INFINITY)
    return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

int OpenFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > INT_MAX)
    return INT_MAX;
  return static_cast<int>(limit.rlim_cur);
}
