#include "platform/posix/absolute_path.h"

#include <string>

namespace {

bool EndsInDotDot(const std::string& result) {
  return result.size() >= 3 && result.compare(result.size() - 3, 3, "/..") == 0;
}

// Appends the components of one '/'-separated text to result, resolving "."
// and ".." against what result already holds; without isPlainFolder every
// ".." is folded as text.
void AppendComponents(const char* text, const std::function<bool(const std::string&)>* isPlainFolder,
                      std::string& result) {
  const char* p = text;
  while (*p != '\0') {
    while (*p == '/') ++p;
    const char* end = p;
    while (*end != '\0' && *end != '/') ++end;
    size_t length = static_cast<size_t>(end - p);
    if (length == 0 || (length == 1 && p[0] == '.')) {
      // nothing: "//" and "/./" name the folder they are in
    } else if (length == 2 && p[0] == '.' && p[1] == '.' &&
               (isPlainFolder == nullptr || result.empty() ||
                (!EndsInDotDot(result) && (*isPlainFolder)(result)))) {
      size_t lastSlash = result.rfind('/');
      result.erase(lastSlash == std::string::npos ? 0 : lastSlash);
    } else {
      result += '/';
      result.append(p, length);
    }
    p = end;
  }
}

bool MakeAbsolute(const char* currentFolder, const char* path,
                  const std::function<bool(const std::string&)>* isPlainFolder, std::string* absolute) {
  if (path == nullptr || absolute == nullptr) return false;
  std::string result;  // components, each after its '/'; the root is the empty text here
  if (path[0] != '/' && path[0] != '\0') {
    if (currentFolder == nullptr) return false;
    AppendComponents(currentFolder, isPlainFolder, result);
  }
  AppendComponents(path, isPlainFolder, result);
  if (result.empty()) result = "/";
  *absolute = std::move(result);
  return true;
}

}  // namespace

bool AbsolutePathAsText(const char* currentFolder, const char* path, std::string* absolute) {
  return MakeAbsolute(currentFolder, path, nullptr, absolute);
}

bool AbsolutePathKeepingLinks(const char* currentFolder, const char* path,
                              const std::function<bool(const std::string&)>& isPlainFolder, std::string* absolute) {
  return MakeAbsolute(currentFolder, path, &isPlainFolder, absolute);
}
