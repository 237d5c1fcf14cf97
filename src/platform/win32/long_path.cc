#include "platform/win32/long_path.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

#include "platform/win32/extended_path.h"
#include "platform/win32/wide_text.h"
#include "platform/windows_path.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The name on disk of the entry that path names, as GetLongPathNameW finds
// each component: FindFirstFileW on the path itself gives the entry under
// its long name. Through the "\\?\" form, so that a long or odd path is
// looked up as the program opens it (GetLongPathNameW itself leaves that
// form as it is under Wine).
bool LongNameOf(const std::string& path, std::string* name) {
  const std::wstring wide = ExtendedWidePath(path.c_str());
  if (wide.empty()) return false;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(wide.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  *name = Utf8FromWide(entry.cFileName);
  return !name->empty();
}

}  // namespace

std::string LongPathOf(const char* path) {
  std::string result = path;
  size_t start = WindowsDrivePrefixLength(path);
  if (start == 0 && IsSeparator(result[0])) start = 1;  // "\x": the current drive's top
  while (start < result.size()) {
    size_t end = start;
    while (end < result.size() && !IsSeparator(result[end])) ++end;
    const std::string component = result.substr(start, end - start);
    std::string name;
    // Only a name holding '~' can be a short one that the system made.
    if (component.find('~') != std::string::npos && LongNameOf(result.substr(0, end), &name)) {
      result.replace(start, end - start, name);
      end = start + name.size();
    }
    start = end + 1;
  }
  return result;
}
