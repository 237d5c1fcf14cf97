#include "platform/text.h"

#include <cstring>

#include "platform/path_style.h"

// UTF-8 continuation and lead bytes are all 0x80 or above, so a byte-wise
// search for the separator and an ASCII-only case fold never touch part of a
// longer character.

static char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

const char* LastPathSeparator(const char* text) {
  if (text == nullptr) return nullptr;
  return std::strrchr(text, kPathSeparator);
}

void UpperCaseInPlace(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) text[i] = AsciiUpper(text[i]);
}

bool SameTextIgnoringCase(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool SameFolderText(const char* a, const char* b, size_t length) { return memcmp(a, b, length) == 0; }
