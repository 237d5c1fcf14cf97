#include "check/side_digest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

// Runs handed in turn reach the digest in the order they were filled, each
// with its own frames, and none is filled again before the digest let it go.
TEST(SideDigest, DigestsEveryRunInTheOrderFilled) {
  SideDigest side(4);
  ASSERT_TRUE(side.Start());
  std::vector<int32_t> seen;
  std::atomic<int> beingDigested{0};
  std::atomic<bool> overlapped{false};
  side.Begin([&](int32_t* samples, uint32_t frames) {
    if (++beingDigested > 1) overlapped = true;
    for (uint32_t frame = 0; frame < frames; ++frame) seen.push_back(samples[frame]);
    --beingDigested;
  });
  for (int32_t run = 0; run < 50; ++run) {
    int32_t* samples = side.RunToFill();
    samples[0] = run;
    samples[1] = -run;
    side.Hand(run % 2 == 0 ? 2 : 1);
  }
  side.Finish();
  EXPECT_FALSE(overlapped.load());
  std::vector<int32_t> expected;
  for (int32_t run = 0; run < 50; ++run) {
    expected.push_back(run);
    if (run % 2 == 0) expected.push_back(-run);
  }
  EXPECT_EQ(seen, expected);
}

// The decode waits once every run waits for the digest: a slow digest holds
// the decoded audio to SideDigest::kRuns runs, never more.
TEST(SideDigest, HoldsNoMoreThanItsRuns) {
  SideDigest side(1);
  ASSERT_TRUE(side.Start());
  std::atomic<bool> released{false};
  std::atomic<int> digested{0};
  side.Begin([&](int32_t*, uint32_t) {
    while (!released.load()) std::this_thread::yield();
    ++digested;
  });
  std::set<int32_t*> runs;
  for (int run = 0; run < SideDigest::kRuns; ++run) {
    runs.insert(side.RunToFill());
    side.Hand(1);
  }
  EXPECT_EQ(runs.size(), static_cast<size_t>(SideDigest::kRuns));
  std::atomic<bool> filledMore{false};
  std::thread decode([&] {
    side.RunToFill();
    filledMore = true;
  });
  // The run the decode gets next is the first one handed, once digested.
  EXPECT_FALSE(filledMore.load());
  released = true;
  decode.join();
  EXPECT_GE(digested.load(), 1);
  side.Finish();
  EXPECT_EQ(digested.load(), SideDigest::kRuns);
}

}  // namespace
