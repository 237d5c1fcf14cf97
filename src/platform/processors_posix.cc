#include "platform/processors.h"

#include <sched.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/cpu_quota.h"

namespace {

int AffinityCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count < 1 ? 1 : count;
}

std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

int UsableProcessorCount() {
  const int affinity = AffinityCount();
  const int quota = CgroupQuotaProcessors(FileText("/proc/self/cgroup"),
                                          [](const std::string& path) { return FileText(path); });
  return quota != 0 && quota < affinity ? quota : affinity;
}
