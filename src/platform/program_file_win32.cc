#include "platform/program_file.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/win32/wide_text.h"

bool OwnProgramPath(std::string* path) {
  // A path that fills the buffer was cut short (and before Vista is not even
  // terminated): a command made of it would name another file. A path of up
  // to 259 characters fits.
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  buffer[length] = L'\0';
  *path = Utf8FromWide(buffer);
  return !path->empty();
}
