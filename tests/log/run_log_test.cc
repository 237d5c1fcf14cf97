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
