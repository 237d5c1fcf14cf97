#include "platform/win32/extended_path.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "platform/windows_path.h"

bool FullPathOf(const char* path, std::string* full) {
  if (path == nullptr) return false;
  std::string current;
  std::wstring wide;
  if (WholeWideText([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); }, &wide))
    current = Utf8FromWide(wide.c_str());
  return WindowsFullPathAsText(current.empty() ? nullptr : current.c_str(), path, full);
}

std::wstring ExtendedWidePath(const char* path) {
  std::string full;
  if (!FullPathOf(path, &full)) return std::wstring();
  return WideFromUtf8(WindowsExtendedForm(full).c_str());
}
