#include "platform/text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/win32/wide_text.h"

bool SameFolderText(const char* a, const char* b, size_t length) { return SameTextIgnoringCase(a, b, length); }

// The invariant locale's simple upper-casing: no language's own rules (i is
// I, never the Turkish İ), as the file system's table knows none.
std::string NameCaseFolded(const char* text) {
  std::wstring wide = WideFromUtf8(text != nullptr ? text : "");
  if (wide.empty()) return text != nullptr ? text : "";
  std::wstring folded(wide.size(), L'\0');
  const int length = static_cast<int>(wide.size());
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), length, &folded[0], length, nullptr, nullptr,
                    0) != length)
    return text;
  return Utf8FromWide(folded.c_str());
}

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
