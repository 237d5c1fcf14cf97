#include "check/job_count.h"

int JobsOfSetting(const char* setting) {
  constexpr int kMostJobs = 1024;
  int jobs = 0;
  for (const char* digit = setting; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9') return 0;
    jobs = jobs * 10 + (*digit - '0');
    if (jobs > kMostJobs) jobs = kMostJobs;
  }
  return jobs;
}

int WantedJobs(const char* setting, int (*countProcessors)(), bool* ignored) {
  *ignored = false;
  // Empty is unset, as an empty NO_COLOR is: "SONAUDIT_JOBS= sonaudit" in a
  // script that clears the setting.
  if (setting != nullptr && setting[0] != '\0') {
    const int jobs = JobsOfSetting(setting);
    if (jobs != 0) return jobs;
    *ignored = true;
  }
  return countProcessors != nullptr ? countProcessors() : 1;
}

// A check holds up to four descriptors at once: the file, the listing of its
// folder as its correction file is looked for, the correction file, and one
// more on the way to a long path. The run holds some of its own (the
// standard streams, the report, the terminal). Jobs beyond what the limit
// holds would only fail their opens.
int JobsToStart(int wanted, int files, int (*openFileLimit)()) {
  constexpr int kDescriptorsPerCheck = 4;
  constexpr int kDescriptorsOfTheRun = 16;
  int jobs = wanted < files ? wanted : files;
  if (openFileLimit != nullptr) {
    const int limit = openFileLimit();
    const int most = limit > kDescriptorsOfTheRun + kDescriptorsPerCheck
                         ? (limit - kDescriptorsOfTheRun) / kDescriptorsPerCheck
                         : 1;
    if (jobs > most) jobs = most;
  }
  return jobs;
}
