#include "platform/win32/extended_path.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "platform/windows_path.h"

namespace {

// The current folder of drive letter that the shell keeps for it in the
// variable "=D:" (cmd sets it on every change of drive); empty without one.
std::string DrivesCurrentFolder(char letter) {
  const wchar_t name[] = {L'=', static_cast<wchar_t>(letter), L':', L'\0'};
  std::wstring wide;
  if (!WholeWideText([&name](DWORD size, wchar_t* buffer) { return GetEnvironmentVariableW(name, buffer, size); },
                     &wide))
    return std::string();
  return Utf8FromWide(wide.c_str());
}

}  // namespace

bool FullPathOf(const char* path, std::string* full) {
  if (path == nullptr) return false;
  std::string current;
  std::wstring wide;
  if (WholeWideText([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); }, &wide))
    current = Utf8FromWide(wide.c_str());
  const char letter = DriveRelativeLetter(path);
  const std::string driveFolder = letter != '\0' ? DrivesCurrentFolder(letter) : std::string();
  return WindowsFullPathAsText(current.empty() ? nullptr : current.c_str(), path, full,
                               driveFolder.empty() ? nullptr : driveFolder.c_str());
}

std::wstring ExtendedWidePath(const char* path) {
  std::string full;
  if (!FullPathOf(path, &full)) return std::wstring();
  return WideFromUtf8(WindowsExtendedForm(full).c_str());
}
