#include "platform/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <functional>
#include <map>
#include <string>

#include "platform/posix/cpu_quota.h"
#include "platform/posix/mount_table.h"

namespace {

// Reads the files of a map, by reference (a path not in it reads as empty).
std::function<std::string(const std::string&)> ReaderOf(const std::map<std::string, std::string>& files) {
  return [&files](const std::string& path) {
    const auto found = files.find(path);
    return found == files.end() ? std::string() : found->second;
  };
}

TEST(Processors, CpuMaxRoundsUpAndMaxIsNoQuota) {
  struct Case {
    const char* cpuMax;
    int processors;
  } cases[] = {
      {"max 100000\n", 0}, {"200000 100000\n", 2}, {"150000 100000\n", 2}, {"50000 100000\n", 1},
      {"", 0},             {"garbage", 0},        {"100000 0\n", 0},      {"-1 100000\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cpuMax);
    EXPECT_EQ(ProcessorsOfCpuMax(c.cpuMax), c.processors);
  }
}

// The process's cgroup and every one above it may set a quota; the
// smallest holds. Without the unified hierarchy there is none to read.
TEST(Processors, SmallestQuotaFromTheProcessCgroupUpToTheRoot) {
  std::map<std::string, std::string> files = {
      {"/sys/fs/cgroup/cpu.max", "max 100000\n"},
      {"/sys/fs/cgroup/user.slice/cpu.max", "300000 100000\n"},
      {"/sys/fs/cgroup/user.slice/app.scope/cpu.max", "max 100000\n"},
      {"/sys/fs/cgroup/limited/cpu.max", "max 100000\n"},
  };
  const auto read = ReaderOf(files);
  EXPECT_EQ(CgroupQuotaProcessors("0::/user.slice/app.scope\n", read), 3);
  EXPECT_EQ(CgroupQuotaProcessors("12:cpu:/x\n0::/limited\n", read), 0);
  EXPECT_EQ(CgroupQuotaProcessors("0::/\n", read), 0);
  EXPECT_EQ(CgroupQuotaProcessors("4:cpu,cpuacct:/\n", read), 0);
  files["/sys/fs/cgroup/user.slice/app.scope/cpu.max"] = "100000 100000\n";
  EXPECT_EQ(CgroupQuotaProcessors("0::/user.slice/app.scope\n", read), 1);
}

// A cgroup v1 quota is read where the cpu controller's hierarchy is mounted,
// from the process's cgroup up to the hierarchy's top; inside a container
// without a cgroup namespace that top is the container's own cgroup.
TEST(Processors, CgroupV1QuotaWhereTheCpuHierarchyIsMounted) {
  const std::string host =
      "30 25 0:26 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid shared:10 - cgroup cgroup rw,cpu,cpuacct\n"
      "31 25 0:27 / /sys/fs/cgroup/cpuset rw,nosuid shared:11 - cgroup cgroup rw,cpuset\n";
  const std::string container =
      "40 35 0:26 /docker/abc /sys/fs/cgroup/cpu rw,nosuid - cgroup cgroup rw,cpu,cpuacct\n";
  const std::string unified = "29 25 0:25 / /sys/fs/cgroup rw,nosuid shared:9 - cgroup2 cgroup2 rw\n";
  const std::map<std::string, std::string> files = {
      {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/docker/cpu.cfs_quota_us", "400000\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/docker/cpu.cfs_period_us", "100000\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "150000\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/free/cpu.cfs_quota_us", "-1\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/free/cpu.cfs_period_us", "100000\n"},
      {"/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "50000\n"},
      {"/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"},
  };
  const auto read = ReaderOf(files);
  struct Case {
    const char* name;
    const std::string& mountInfo;
    const char* membership;
    int processors;
  } cases[] = {
      {"the smallest on the way up", host, "5:cpuset:/\n4:cpu,cpuacct:/docker/abc\n", 2},
      {"no quota anywhere", host, "4:cpu,cpuacct:/free\n", 0},
      {"a container's own top", container, "4:cpu,cpuacct:/docker/abc\n", 1},
      {"the unified hierarchy alone", unified, "0::/docker/abc\n", 0},
      {"cpuset is not cpu", host, "5:cpuset:/docker/abc\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CgroupV1QuotaProcessors(c.membership, MountTable::FromMountInfo(c.mountInfo.c_str()), read),
              c.processors);
  }
}

// The real count is that of the affinity mask at most, and at least 1.
TEST(Processors, NoMoreThanTheAffinityMaskAllows) {
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const int count = UsableProcessorCount();
  EXPECT_GE(count, 1);
  EXPECT_LE(count, CPU_COUNT(&set));
}

}  // namespace
