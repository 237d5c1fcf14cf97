/*
 * Checks what the spinner draws for a number of decoded frames and a time set by hand. A test
 * calls Reset with the declared total, then draws; the sign and its brightness follow the count of
 * draws since Reset, while the digit depends on the elapsed time and the share decoded.
 */
#include "log/progress_spinner.h"

#include <gtest/gtest.h>

#include <string>

#include "common/fake_clock_source.h"
#include "common/recording_console.h"
#include "log/console_style.h"

namespace {

class ProgressSpinnerTest : public testing::Test {
 protected:
  // The calibration is static and outlives a test, so it is dropped on both sides: no test starts
  // with another's.
  void SetUp() override { ElapsedClock::ForgetCalibrationForTests(); }
  void TearDown() override { ElapsedClock::ForgetCalibrationForTests(); }

  // The styled text of the next draw alone.
  std::string DrawAt(uint64_t decoded) {
    console.Clear();
    spinner.Draw(decoded);
    return console.Styled();
  }

  // The order matters: members are built from top to bottom, and the spinner takes the style and
  // the clock, the style the console.
  FakeClockSource clock;
  RecordingConsole console;
  ConsoleStyle style{console};
  ProgressSpinner spinner{style, clock};
};

TEST_F(ProgressSpinnerTest, TurnsBrightThenDimEveryTwentyDraws) {
  spinner.Reset(1000000);
  const char frames[] = "*\\|/-";
  for (int draw = 1; draw <= 45; ++draw) {
    // Draw 21 is the first dim one and shows "*" again, as (21 - 1) % 5 is 0.
    const bool bright = draw <= 20 || draw > 40;
    const std::string expected =
        std::string(bright ? "{11}" : "{3}") + frames[(draw - 1) % 5] + "\b";
    ASSERT_EQ(DrawAt(static_cast<uint64_t>(draw)), expected) << "draw " << draw;
  }
  console.Clear();
  spinner.Erase();
  EXPECT_EQ(console.Styled(), " \b");
}

TEST_F(ProgressSpinnerTest, DigitAppearsAfterTwoSecondsAtFiveTenthsOrLess) {
  spinner.Reset(1000);
  EXPECT_EQ(DrawAt(0), "{11}*\b");
  clock.Advance(1999);
  EXPECT_EQ(DrawAt(300), "{11}\\\b");  // not yet two seconds
  clock.Advance(1);
  EXPECT_EQ(DrawAt(300), "{3}3 {11}|\b\b\b");
  EXPECT_EQ(DrawAt(990), "{3}9 {11}/\b\b\b");  // grows with the share, at most 9
  EXPECT_EQ(DrawAt(5000), "{3}9 {11}-\b\b\b");  // more frames than declared
}

// The first draw after two seconds stands at 650 of 1000, six tenths, and that settles it: later
// draws show no digit either.
TEST_F(ProgressSpinnerTest, NoDigitWhenPastFiveTenthsAtTheMark) {
  spinner.Reset(1000);
  clock.Advance(2500);
  EXPECT_EQ(DrawAt(650), "{11}*\b");
  EXPECT_EQ(DrawAt(700), "{11}\\\b");
  EXPECT_EQ(DrawAt(999), "{11}|\b");
}

TEST_F(ProgressSpinnerTest, NextFileStartsAfresh) {
  spinner.Reset(1000);
  clock.Advance(3000);
  DrawAt(100);
  DrawAt(200);
  spinner.Reset(1000);
  EXPECT_EQ(DrawAt(0), "{11}*\b");
}

// The large values catch overflow: 429496730 * 10 no longer fits 32 bits, and UINT64_MAX - 1 times
// 10 does not fit 64.
TEST(ProgressSpinnerDigit, TenthsOfTheDeclaredTotal) {
  struct { uint64_t decoded, total; int digit; } cases[] = {
      {0, 1000, 0},
      {99, 1000, 0},
      {100, 1000, 1},
      {400000000, 500000000, 8},
      {429496729, 4294967295u, 0},  // an unknown total is used as it is
      {429496730, 4294967295u, 1},
      {1001, 1000, 9},
      {0, 0, 0},  // nothing declared, nothing decoded
      {5, 0, 9},  // nothing declared, frames decoded: more than declared
      {UINT64_MAX - 1, UINT64_MAX, 9},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressSpinner::TenthsDigit(c.decoded, c.total), c.digit) << c.decoded << "/" << c.total;
}

}  // namespace
