#include "platform/posix/cpu_quota.h"

#include <sstream>

namespace {

const char kCgroupRoot[] = "/sys/fs/cgroup";

// The unified hierarchy's line, "0::/user.slice/...", gives the process's
// cgroup below the root; empty when there is none (cgroup v1 alone).
bool UnifiedCgroup(const std::string& membership, std::string* cgroup) {
  std::istringstream lines(membership);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, 3, "0::") != 0) continue;
    *cgroup = line.substr(3);
    return true;
  }
  return false;
}

}  // namespace

int ProcessorsOfCpuMax(const std::string& cpuMax) {
  std::istringstream fields(cpuMax);
  std::string quotaText;
  long long period = 0;
  if (!(fields >> quotaText >> period) || quotaText == "max" || period <= 0) return 0;
  long long quota = 0;
  std::istringstream quotaField(quotaText);
  if (!(quotaField >> quota) || quota <= 0) return 0;
  const long long processors = (quota + period - 1) / period;
  return processors > 1 << 20 ? 1 << 20 : static_cast<int>(processors);
}

int CgroupQuotaProcessors(const std::string& membership,
                          const std::function<std::string(const std::string&)>& readFile) {
  std::string cgroup;
  if (!UnifiedCgroup(membership, &cgroup)) return 0;
  int smallest = 0;
  for (;;) {
    while (!cgroup.empty() && cgroup.back() == '/') cgroup.pop_back();
    const int processors = ProcessorsOfCpuMax(readFile(kCgroupRoot + cgroup + "/cpu.max"));
    if (processors != 0 && (smallest == 0 || processors < smallest)) smallest = processors;
    if (cgroup.empty()) return smallest;
    cgroup.erase(cgroup.rfind('/'));
  }
}
