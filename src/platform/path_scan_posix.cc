#include "platform/path_scan.h"

#include <cstring>

#include "platform/path_style.h"

// In UTF-8 every byte of a longer character is 0x80 or above, so a byte-wise
// search for '/' is exact.
const char* FirstPathSeparator(const char* text) {
  if (text == nullptr) return nullptr;
  return std::strpbrk(text, kPathSeparators);
}
