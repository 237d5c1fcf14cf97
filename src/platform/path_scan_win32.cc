#include "platform/path_scan.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

#include "platform/path_style.h"

const char* FirstPathSeparator(const char* text) {
  if (text == nullptr) return nullptr;
  for (const char* p = text; *p != '\0'; ++p) {
    // Step over both bytes of a double-byte character: its second byte may
    // have the value of a backslash (0x5C, as in many Shift-JIS characters).
    if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0') {
      ++p;
      continue;
    }
    if (std::strchr(kPathSeparators, *p) != nullptr) return p;
  }
  return nullptr;
}
