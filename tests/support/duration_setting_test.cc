/*
 * Checks that a duration text parses to the sum of its parts in seconds, and that oversized ones
 * are refused.
 */
#include "support/duration_setting.h"

#include "gtest/gtest.h"

TEST(DurationSetting, TakesNumbersWithTheirUnitsInFallingOrder) {
  struct Case {
    const char* text;
    uint64_t seconds;
  } cases[] = {
      {"90s", 90}, {"45m", 2700}, {"2h", 7200}, {"1h30m", 5400}, {"30d", 2592000}, {"1d2h3m4s", 93784}, {"0h5m", 300},
  };
  for (const Case& c : cases) {
    uint64_t seconds = 0;
    EXPECT_TRUE(ParseDurationSetting(c.text, &seconds)) << c.text;
    EXPECT_EQ(c.seconds, seconds) << c.text;
  }
  // What the command line refuses is in the run's tests; the longest.
  uint64_t seconds = 0;
  EXPECT_FALSE(ParseDurationSetting("99999999999999999999s", &seconds));
  // 3660001 * 86400 is about 3.2e11 seconds, which fits in 64 bits, so this refusal needs a limit
  // below overflow.
  EXPECT_FALSE(ParseDurationSetting("3660001d", &seconds));
}
