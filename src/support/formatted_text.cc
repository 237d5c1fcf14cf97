/*
 * Formats into a stack buffer and repeats the pass directly into the string only when the result
 * does not fit.
 */
#include "support/formatted_text.h"

#include <cstdio>

std::string FormatTextV(const char* format, va_list args, bool* ok) {
  char fixed[1024];
  va_list again;
  // The first vsnprintf uses up args, so a second pass needs this copy.
  va_copy(again, args);
  const int length = vsnprintf(fixed, sizeof fixed, format, args);
  std::string text;
  if (length >= 0 && static_cast<size_t>(length) < sizeof fixed) {
    text.assign(fixed, static_cast<size_t>(length));
  } else if (length >= 0) {
    // Room for the terminator, trimmed off below: length 1024 needs 1025 bytes.
    text.resize(static_cast<size_t>(length) + 1);
    vsnprintf(&text[0], text.size(), format, again);
    text.resize(static_cast<size_t>(length));
  }
  va_end(again);
  if (ok != nullptr) *ok = length >= 0;
  return text;
}

std::string FormatText(const char* format, ...) {
  va_list values;
  va_start(values, format);
  std::string text = FormatTextV(format, values);
  va_end(values);
  return text;
}
