#include "log/run_log.h"

#include "gtest/gtest.h"

// The time left at the rate so far, no more than what is left of a budget.
TEST(TimeLeft, IsTheBytesLeftAtTheRateSoFarWithinTheBudget) {
  struct Case {
    uint64_t done, total, elapsedMs, limitMs;
    int64_t left;
  } cases[] = {
      {0, 1000, 0, 0, -1},           // nothing checked yet: not known
      {0, 1000, 5000, 60000, 55000},  // not known, but the budget ends in 55 s
      {250, 1000, 10000, 0, 30000},   // a quarter in 10 s: 30 s more
      {250, 1000, 10000, 20000, 10000},
      {1000, 1000, 10000, 0, 0},
      {250, 1000, 90000, 60000, 0},   // past the budget: nothing left
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.left, TimeLeftMs(c.done, c.total, c.elapsedMs, c.limitMs)) << c.done << " " << c.elapsedMs;
}

// The window's title: the share done by bytes (by files where they hold
// none), and the time left once it is known, in its largest units.
TEST(ProgressTitle, IsTheShareDoneAndTheTimeLeft) {
  struct Case {
    int filesDone, files;
    uint64_t done, total;
    int64_t leftMs;
    const char* title;
  } cases[] = {
      {0, 10, 0, 1000, -1, "Sonaudit - 0%"},
      {3, 10, 370, 1000, 4320000, "Sonaudit - 37% - 1 h 12 min left"},
      {3, 10, 370, 1000, 719000, "Sonaudit - 37% - 12 min left"},  // a minute begun counts
      {9, 10, 999, 1000, 44200, "Sonaudit - 99% - 45 s left"},
      {10, 10, 1000, 1000, 0, "Sonaudit - 100% - 0 s left"},
      {1, 4, 0, 0, -1, "Sonaudit - 25%"},  // empty files: by files
  };
  for (const Case& c : cases) {
    RunProgress progress;
    progress.filesDone = c.filesDone;
    progress.files = c.files;
    progress.bytesDone = c.done;
    progress.bytes = c.total;
    progress.leftMs = c.leftMs;
    EXPECT_EQ(c.title, ProgressTitle(progress));
  }
}
