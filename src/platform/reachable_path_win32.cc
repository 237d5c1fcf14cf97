#include "platform/reachable_path.h"

#include "platform/win32/extended_path.h"
#include "platform/win32/wide_text.h"

// The "\\?\" form of the full path, handed on as UTF-8 (the library opens it
// as a wide name): the file on disk and its ".wvc" are opened whatever their
// names ("aux.wv" is not the serial port) and whatever the path's length.
// A path without such a form stays as given, and its open fails as it would.
ReachablePath::ReachablePath(const char* path) : text_(path) {
  const std::wstring extended = ExtendedWidePath(path);
  if (!extended.empty()) text_ = Utf8FromWide(extended.c_str());
}

ReachablePath::~ReachablePath() = default;
