#include "platform/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <map>
#include <string>

#include "platform/posix/cpu_quota.h"

namespace {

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
  const auto read = [&files](const std::string& path) {
    const auto found = files.find(path);
    return found == files.end() ? std::string() : found->second;
  };
  EXPECT_EQ(CgroupQuotaProcessors("0::/user.slice/app.scope\n", read), 3);
  EXPECT_EQ(CgroupQuotaProcessors("12:cpu:/x\n0::/limited\n", read), 0);
  EXPECT_EQ(CgroupQuotaProcessors("0::/\n", read), 0);
  EXPECT_EQ(CgroupQuotaProcessors("4:cpu,cpuacct:/\n", read), 0);
  files["/sys/fs/cgroup/user.slice/app.scope/cpu.max"] = "100000 100000\n";
  EXPECT_EQ(CgroupQuotaProcessors("0::/user.slice/app.scope\n", read), 1);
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
