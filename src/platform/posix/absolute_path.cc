#include "platform/posix/absolute_path.h"

#include <string>

// Appends the components of one '/'-separated text to result, resolving "."
// and ".." against what result already holds.
static void AppendComponents(const char* text, std::string& result) {
  const char* p = text;
  while (*p != '\0') {
    while (*p == '/') ++p;
    const char* end = p;
    while (*end != '\0' && *end != '/') ++end;
    size_t length = static_cast<size_t>(end - p);
    if (length == 0 || (length == 1 && p[0] == '.')) {
      // nothing: "//" and "/./" name the folder they are in
    } else if (length == 2 && p[0] == '.' && p[1] == '.') {
      size_t lastSlash = result.rfind('/');
      result.erase(lastSlash == std::string::npos ? 0 : lastSlash);
    } else {
      result += '/';
      result.append(p, length);
    }
    p = end;
  }
}

bool AbsolutePathAsText(const char* currentFolder, const char* path, std::string* absolute) {
  if (path == nullptr || absolute == nullptr) return false;
  std::string result;  // components, each after its '/'; the root is the empty text here
  if (path[0] != '/' && path[0] != '\0') {
    if (currentFolder == nullptr) return false;
    AppendComponents(currentFolder, result);
  }
  AppendComponents(path, result);
  if (result.empty()) result = "/";
  *absolute = std::move(result);
  return true;
}
