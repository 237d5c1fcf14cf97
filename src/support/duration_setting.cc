#include "support/duration_setting.h"

namespace {

struct Unit {
  char letter;
  uint64_t seconds;
};
constexpr Unit kUnits[] = {{'d', 86400}, {'h', 3600}, {'m', 60}, {'s', 1}};
constexpr int kUnitCount = 4;
// Ten thousand years: a longer budget is surely a slip of the keyboard, and
// every sum below stays far from overflowing.
constexpr uint64_t kLongest = 10000ull * 366 * 86400;

}  // namespace

bool ParseDurationSetting(const char* text, uint64_t* seconds) {
  if (text == nullptr || *text == '\0') return false;
  uint64_t total = 0;
  int nextUnit = 0;
  const char* at = text;
  while (*at != '\0') {
    if (*at < '0' || *at > '9') return false;
    uint64_t number = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
      number = number * 10 + static_cast<uint64_t>(*at - '0');
      if (number > kLongest) return false;
    }
    int unit = nextUnit;
    while (unit < kUnitCount && kUnits[unit].letter != *at) ++unit;
    if (unit == kUnitCount) return false;  // no unit, one out of order, or twice
    total += number * kUnits[unit].seconds;
    if (total > kLongest) return false;
    nextUnit = unit + 1;
    ++at;
  }
  if (total == 0) return false;
  *seconds = total;
  return true;
}
