#include "support/number_text.h"

#include <cinttypes>
#include <cstdio>

static void AppendPlainNumber(SharedString& text, int64_t value) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%" PRId64, value);
  text.AppendText(digits);
}

// Appends ", " in front of every part but the first written.
static void AppendPart(SharedString& text, bool& written, int64_t count, const char* one,
                       const char* many) {
  if (written) text.AppendText(", ");
  AppendPlainNumber(text, count);
  text.AppendText(count == 1 ? one : many);
  written = true;
}

SharedString GroupedNumberText(int64_t value) {
  // Unsigned negation, so that even the most negative value has its magnitude.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char digits[20];  // 2^64 has 20 decimal digits
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  SharedString text;
  if (value < 0) text.AppendChar('-');
  for (int i = count - 1; i >= 0; --i) {
    text.AppendChar(digits[i]);
    if (i > 0 && i % 3 == 0) text.AppendChar(',');  // i digits still to come
  }
  return text;
}

SharedString DurationText(const DurationParts& parts) {
  // Days from the whole duration, so that the minutes and seconds decide
  // whether 24 hours less a little are a day yet (they are not).
  double totalHours = parts.hours + parts.minutes / 60.0 + parts.seconds / 3600.0;
  int64_t days = static_cast<int64_t>(totalHours / 24);
  int64_t hours = parts.hours - 24 * days;
  int64_t wholeSeconds = static_cast<int64_t>(parts.seconds);

  SharedString text;
  bool written = false;
  if (days != 0) {
    text.AppendString(GroupedNumberText(days));
    text.AppendText(days == 1 ? " day" : " days");
    written = true;
  }
  if (hours != 0) AppendPart(text, written, hours, " hour", " hours");
  if (parts.minutes != 0) AppendPart(text, written, parts.minutes, " min", " mins");
  if (wholeSeconds != 0 || !written) {
    // The unit follows the exact value: 1.5 seconds read "1 secs".
    if (written) text.AppendText(", ");
    AppendPlainNumber(text, wholeSeconds);
    text.AppendText(parts.seconds == 1.0f ? " sec" : " secs");
  }
  text.AppendChar('.');
  return text;
}
