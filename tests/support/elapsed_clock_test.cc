/*
 * Checks elapsed-time readings against a fake source whose frequency, counter and tick count are
 * set by hand. The first clock built fixes a calibration that later clocks share, so the fixture
 * forgets it around each test. A test must therefore set the frequency before building its first
 * clock.
 */
#include "support/elapsed_clock.h"

#include <gtest/gtest.h>

#include "common/fake_clock_source.h"

namespace {

class ElapsedClockTest : public testing::Test {
 protected:
  void SetUp() override { ElapsedClock::ForgetCalibrationForTests(); }
  void TearDown() override { ElapsedClock::ForgetCalibrationForTests(); }
  FakeClockSource source;
};

TEST_F(ElapsedClockTest, CounterDividedByWholeCountsPerMillisecond) {
  source.frequency = 14318180;
  source.counter = 5;
  ElapsedClock clock(source);
  EXPECT_EQ(ElapsedClock::CurrentCalibration().countsPerMs, 14318u);
  // One count short of 2501 ms, so the division has to round down.
  source.counter += 14318 * 2500 + 14317;
  EXPECT_EQ(clock.ElapsedMs(), 2500u);
  EXPECT_EQ(clock.ElapsedMs(), 2500u);  // reading does not restart it
}

TEST_F(ElapsedClockTest, NoUsableCounterFallsBackToTheTickCount) {
  // 999 / 1000 gives zero counts per millisecond, which cannot serve as a divisor.
  for (uint64_t frequency : {uint64_t{0}, uint64_t{999}}) {
    SCOPED_TRACE(frequency);
    // Otherwise the second pass would reuse the choice made for frequency 0.
    ElapsedClock::ForgetCalibrationForTests();
    source.frequency = frequency;
    source.ticks = 1000;
    ElapsedClock clock(source);
    EXPECT_FALSE(ElapsedClock::CurrentCalibration().counterPresent);
    source.ticks += 1234;
    EXPECT_EQ(clock.ElapsedMs(), 1234u);
  }
}

TEST_F(ElapsedClockTest, TickCountWrapBetweenMarkAndReading) {
  source.frequency = 0;
  source.ticks = 0xFFFFFF00u;
  ElapsedClock clock(source);
  // Ticks become 0x100, and 0x100 - 0xFFFFFF00 modulo 2^32 is 0x200.
  source.ticks += 0x200;  // wraps past 2^32
  EXPECT_EQ(clock.ElapsedMs(), 0x200u);
}

TEST_F(ElapsedClockTest, ChoiceIsMadeOnceForEveryClock) {
  source.frequency = 0;
  ElapsedClock first(source);
  source.frequency = 1000000;  // appears later: not taken up
  ElapsedClock second(source);
  second.Restart();
  EXPECT_FALSE(ElapsedClock::CurrentCalibration().counterPresent);
  source.Advance(40);
  EXPECT_EQ(second.ElapsedMs(), 40u);
}

TEST_F(ElapsedClockTest, ReadingsWrapAfterTwoToTheThirtyTwoMilliseconds) {
  source.frequency = 1000;
  ElapsedClock clock(source);
  // At one count per millisecond, only the low 32 bits of 2^32 + 7 remain.
  source.counter += (uint64_t{1} << 32) + 7;
  EXPECT_EQ(clock.ElapsedMs(), 7u);
}

}  // namespace
