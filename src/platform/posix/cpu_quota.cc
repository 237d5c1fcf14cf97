#include "platform/posix/cpu_quota.h"

#include <sstream>

#include "platform/posix/mount_table.h"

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

// The v1 line of the hierarchy that holds the cpu controller,
// "4:cpu,cpuacct:/docker/abc", gives the process's cgroup in it.
bool CpuCgroupV1(const std::string& membership, std::string* cgroup) {
  std::istringstream lines(membership);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    if (controllers.find(",cpu,") == std::string::npos) continue;
    *cgroup = line.substr(second + 1);
    return true;
  }
  return false;
}

// The smallest quota of the cgroups from folder up to top (both absolute,
// top a prefix of folder), each read by quotaOf; 0 when none sets one.
int SmallestQuotaUpTo(std::string folder, const std::string& top,
                      const std::function<int(const std::string&)>& quotaOf) {
  int smallest = 0;
  for (;;) {
    while (folder.size() > top.size() && folder.back() == '/') folder.pop_back();
    const int processors = quotaOf(folder);
    if (processors != 0 && (smallest == 0 || processors < smallest)) smallest = processors;
    if (folder.size() <= top.size()) return smallest;
    folder.erase(folder.rfind('/'));
    if (folder.size() < top.size()) folder = top;
  }
}

// cfs_quota_us over cfs_period_us as cpu.max would say it.
int ProcessorsOfCfsQuota(const std::string& quota, const std::string& period) {
  std::istringstream quotaField(quota);
  long long microseconds = 0;
  if (!(quotaField >> microseconds) || microseconds <= 0) return 0;
  return ProcessorsOfCpuMax(std::to_string(microseconds) + " " + period);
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
  const std::string top = kCgroupRoot;
  return SmallestQuotaUpTo(top + cgroup, top, [&readFile](const std::string& folder) {
    return ProcessorsOfCpuMax(readFile(folder + "/cpu.max"));
  });
}

int CgroupV1QuotaProcessors(const std::string& membership, const MountTable& mounts,
                            const std::function<std::string(const std::string&)>& readFile) {
  std::string cgroup;
  std::string point;
  std::string root;
  if (!CpuCgroupV1(membership, &cgroup) || !mounts.FindCgroupV1("cpu", &point, &root)) return 0;
  // Without a cgroup namespace a container sees its own cgroup as the
  // mount's top: the path below the top is what lies past the mount's root.
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root != "/" && cgroup.compare(0, root.size(), root) == 0) cgroup.erase(0, root.size());
  return SmallestQuotaUpTo(point + cgroup, point, [&readFile](const std::string& folder) {
    return ProcessorsOfCfsQuota(readFile(folder + "/cpu.cfs_quota_us"), readFile(folder + "/cpu.cfs_period_us"));
  });
}
