/*
 * Takes the processor count of the affinity mask and lowers it to the smallest cgroup quota that
 * applies.
 */
#include "platform/processors.h"

#include <sched.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/cpu_quota.h"
#include "platform/posix/mount_table.h"

namespace {

int AffinityCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count < 1 ? 1 : count;
}

// A file that cannot be opened gives an empty string, not an error.
std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

int UsableProcessorCount() {
  // A quota of 0 sets no limit: with 8 processors and quotas of 0 and 2, the result is 2.
  int usable = AffinityCount();
  const std::string membership = FileText("/proc/self/cgroup");
  const auto read = [](const std::string& path) { return FileText(path); };
  // A system may mount both hierarchies; each quota holds where it is set.
  for (const int quota :
       {CgroupQuotaProcessors(membership, read), CgroupV1QuotaProcessors(membership, MountTable::System(), read)})
    if (quota != 0 && quota < usable) usable = quota;
  return usable;
}
