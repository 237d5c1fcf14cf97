/*
 * Checks the text made from signed integers, with commas between groups of three digits, and from
 * durations, in days down to seconds. Tables pair inputs with the exact strings expected.
 * Durations come first from a split of milliseconds, then from parts given directly, which reach
 * values such as 24000 hours that 32-bit milliseconds cannot hold.
 */
#include "support/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

struct GroupedCase {
  int64_t value;
  const char* text;
};

TEST(NumberTextTest, GroupedNumberText) {
  // The sign takes no place in a group, so -999 gets no comma. The magnitude of the smallest
  // int64_t does not fit in int64_t, so plain negation would overflow.
  const GroupedCase cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {99999, "99,999"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {4294967295LL, "4,294,967,295"},
      {-999, "-999"},
      {-1000, "-1,000"},
      {-1234, "-1,234"},
      {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
      {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const GroupedCase& c : cases) {
    SharedString text = GroupedNumberText(c.value);
    EXPECT_STREQ(c.text, text.Text()) << c.value;
    EXPECT_EQ(std::strlen(c.text), text.Length()) << c.value;
  }
}

TEST(NumberTextTest, GroupedNumberTextIsBuiltByteByByte) {
  // Capacities 2, 4, 4, 8, 8 on the way to the five bytes of 1,234.
  EXPECT_EQ(8u, GroupedNumberText(1234).Capacity());
}

// The split the run driver makes of its elapsed milliseconds.
static DurationParts PartsOf(uint32_t ms) {
  DurationParts parts;
  // Hours are not reduced to days here: 90061000 ms gives 25, and DurationText takes the day out.
  parts.hours = static_cast<int32_t>(ms / 3600000);
  parts.minutes = static_cast<int32_t>((ms % 3600000) / 60000);
  parts.seconds = static_cast<float>((ms % 60000) / 1000.0);
  return parts;
}

struct ElapsedCase {
  uint32_t ms;
  const char* text;
};

TEST(NumberTextTest, DurationTextOfElapsedTimes) {
  // The singular needs exactly 1.0 seconds, so 1500 ms, split as 1.5, reads "1 secs." At 60400 ms
  // the remaining 0.4 truncates to zero and is left out after the minute.
  const ElapsedCase cases[] = {
      {1000, "1 sec."},
      {1500, "1 secs."},
      {59999, "59 secs."},
      {60000, "1 min."},
      {60400, "1 min."},
      {61000, "1 min, 1 sec."},
      {3600000, "1 hour."},
      {3725000, "1 hour, 2 mins, 5 secs."},
      {86400000, "1 day."},
      {90061000, "1 day, 1 hour, 1 min, 1 sec."},
      {172800000, "2 days."},
      {4294967295u, "49 days, 17 hours, 2 mins, 47 secs."},
  };
  for (const ElapsedCase& c : cases) {
    EXPECT_STREQ(c.text, DurationText(PartsOf(c.ms)).Text()) << c.ms << " ms";
  }
}

struct PartsCase {
  DurationParts parts;
  const char* text;
};

TEST(NumberTextTest, DurationTextOfParts) {
  // Zero seconds appear only when no larger unit does. 59.999 is cut rather than rounded, so
  // nothing carries into the minutes.
  const PartsCase cases[] = {
      {{0, 0, 0.0f}, "0 secs."},
      {{0, 0, 0.5f}, "0 secs."},
      {{0, 0, 1.0f}, "1 sec."},
      {{0, 0, 1.001f}, "1 secs."},
      {{0, 1, 0.4f}, "1 min."},
      {{2, 0, 1.0f}, "2 hours, 1 sec."},
      {{0, 2, 30.0f}, "2 mins, 30 secs."},
      {{24000, 0, 0.0f}, "1,000 days."},
      {{23, 59, 59.999f}, "23 hours, 59 mins, 59 secs."},
      {{49, 0, 0.0f}, "2 days, 1 hour."},
  };
  for (const PartsCase& c : cases) {
    EXPECT_STREQ(c.text, DurationText(c.parts).Text())
        << c.parts.hours << " h " << c.parts.minutes << " min " << c.parts.seconds << " s";
  }
}
