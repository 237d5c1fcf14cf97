#pragma once
#include <cstdint>

#include "support/shared_string.h"

// A duration split the way the run's elapsed milliseconds are split:
// minutes below 60, seconds below 60 with their fraction.
struct DurationParts {
  int32_t hours;
  int32_t minutes;
  float seconds;
};

// value in decimal with a comma between groups of three digits, whatever the
// locale: 1234567 -> "1,234,567", -1234 -> "-1,234".
SharedString GroupedNumberText(int64_t value);

// The duration in words, days split off the hours and grouped, zero parts
// left out, ending in a period: "1 day, 2 hours, 3 mins, 4 secs.". A fraction
// of a second shows only when nothing else does ("0 secs.").
SharedString DurationText(const DurationParts& parts);
