#pragma once
#include <functional>
#include <string>

class MountTable;

// The processors a cgroup v2 CPU quota allows the process, rounded up; 0
// when no quota is set. membership is /proc/self/cgroup; readFile gives a
// file's text (empty when it cannot be read). Every cgroup from the
// process's own up to the root may set one in its cpu.max; the smallest
// holds.
int CgroupQuotaProcessors(const std::string& membership,
                          const std::function<std::string(const std::string&)>& readFile);

// The processors a cgroup v1 CPU quota allows, rounded up; 0 when none is
// set or the cpu controller is not mounted as v1. membership is
// /proc/self/cgroup, mounts the system's; every cgroup from the process's
// own up to the hierarchy's top may set cpu.cfs_quota_us (-1: none) over
// cpu.cfs_period_us; the smallest holds.
int CgroupV1QuotaProcessors(const std::string& membership, const MountTable& mounts,
                            const std::function<std::string(const std::string&)>& readFile);

// The processors one cpu.max allows ("200000 100000" is 2, "max 100000"
// none: 0); rounded up, so that half a processor still gets one job.
int ProcessorsOfCpuMax(const std::string& cpuMax);
