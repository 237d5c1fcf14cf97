#include "platform/text.h"

bool SameFolderText(const char* a, const char* b, size_t length) { return SameTextIgnoringCase(a, b, length); }

// A UTF-8 lead byte starts a character; four-byte characters (beyond the
// Basic Multilingual Plane, such as emoji) take two UTF-16 units.
size_t PathCharacterCount(const char* text) {
  size_t units = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p != nullptr && *p != 0; ++p) {
    if ((*p & 0xC0) != 0x80) ++units;
    if (*p >= 0xF0) ++units;
  }
  return units;
}
