/*
 * Converts the path to UTF-16, asks Windows for its short name and converts the answer back.
 */
#include "platform/win32/short_path.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/win32/wide_text.h"

bool ShortPathOf(const char* path, std::string* shortPath) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetShortPathNameW(WideFromUtf8(path).c_str(), buffer, MAX_PATH);
  // A result of 260 or more is the room needed, and the buffer then holds no name.
  if (length == 0 || length >= MAX_PATH) return false;
  *shortPath = Utf8FromWide(buffer);
  return !shortPath->empty();
}
