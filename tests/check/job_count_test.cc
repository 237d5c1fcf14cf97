/*
 * Pins how the job count is chosen: WantedJobs takes a setting or the processor count, and
 * JobsToStart cuts a wanted count down to what the run can use.
 */
#include "check/job_count.h"

#include <gtest/gtest.h>

namespace {

int FourProcessors() { return 4; }
int LimitOf64() { return 64; }
int LimitOf10() { return 10; }

}  // namespace

TEST(JobCount, TheSettingIsACountOrIgnored) {
  struct Case {
    const char* setting;
    int jobs;
    bool ignored;
  } cases[] = {
      {nullptr, 4, false}, {"", 4, false},   {"1", 1, false},  {"16", 16, false}, {"99999999999", 1024, false},
      {"0", 4, true},      {"-2", 4, true},  {"2x", 4, true},  {" 2", 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
    // Starts as the opposite of the expected value, so the check passes only when WantedJobs
    // writes the flag.
    bool ignored = !c.ignored;
    EXPECT_EQ(WantedJobs(c.setting, FourProcessors, &ignored), c.jobs);
    EXPECT_EQ(ignored, c.ignored);
  }
  bool ignored = true;
  EXPECT_EQ(WantedJobs(nullptr, nullptr, &ignored), 1);
}

// No more jobs than files, nor than four descriptors each beside the run's
// own sixteen allow; one at the least.
TEST(JobCount, JobsStartedAreCappedByFilesAndOpenFiles) {
  EXPECT_EQ(JobsToStart(8, 3, nullptr), 3);
  EXPECT_EQ(JobsToStart(8, 100, nullptr), 8);
  // (64 - 16) / 4 leaves 12 jobs.
  EXPECT_EQ(JobsToStart(100, 100, LimitOf64), 12);
  EXPECT_EQ(JobsToStart(100, 100, LimitOf10), 1);
}
