#include "discovery/path_checks.h"

#include <cstring>
#include <string>

#include "platform/path_style.h"
#include "platform/text.h"
#include "platform/windows_path.h"

void NormalizePathWith(char* text, const char* charactersToRemove, const char* separators, bool keepNamespacePrefix) {
  if (text == nullptr) return;
  // "\\?\" and "\\.\" stay whole: the '?' of the one is no wildcard here.
  const size_t prefix = keepNamespacePrefix ? WindowsNamespacePrefixLength(text) : 0;
  size_t kept = prefix;
  for (size_t i = prefix; text[i] != '\0'; ++i) {
    if (std::strchr(charactersToRemove, text[i]) == nullptr) text[kept++] = text[i];
  }
  text[kept] = '\0';
  if (kept > prefix && std::strchr(separators, text[kept - 1]) != nullptr) text[kept - 1] = '\0';
}

void NormalizePath(char* text) {
  NormalizePathWith(text, kCharactersNotInNames, kPathSeparators, kHasNamespacePrefixes);
}

bool FileExists(FileSystem& fileSystem, const char* path) {
  return path != nullptr && fileSystem.LookupEntry(path) == EntryKind::File;
}

bool FirstPathComponent(FileSystem& fileSystem, const char* path, std::string* component) {
  if (path == nullptr || path[0] == '\0') return false;
  size_t length = std::strlen(path);
  size_t prefix = fileSystem.DrivePrefixLength(path);
  if (prefix > length) prefix = length;
  const char* start = path + prefix;
  const char* end = FirstPathSeparator(start);
  if (end == nullptr) end = path + length;
  if (end == start) return false;
  component->assign(start, end);
  return true;
}

// Compares ignoring the case of A to Z only, by unsigned byte values, so that
// no code page's case rules can make two different names meet.
static bool SameNameIgnoringAsciiCase(const char* a, const char* b) {
  const size_t length = std::strlen(a);
  return length == std::strlen(b) && SameTextIgnoringCase(a, b, length);
}

// Whether the first folder below the drive root of path's absolute form bears
// one of the names (a null-terminated list).
static bool FirstFolderIsOneOf(FileSystem& fileSystem, const char* path, const char* const* names) {
  std::string absolute;
  if (path == nullptr || !fileSystem.FullPath(path, &absolute)) return false;
  std::string component;
  if (!FirstPathComponent(fileSystem, absolute.c_str(), &component)) return false;
  for (; *names != nullptr; ++names) {
    if (SameNameIgnoringAsciiCase(component.c_str(), *names)) return true;
  }
  return false;
}

bool IsRecycleBinPath(FileSystem& fileSystem, const char* path) {
  static const char* const kNames[] = {"RECYCLED", "Recycler", nullptr};
  return FirstFolderIsOneOf(fileSystem, path, kNames);
}

bool IsVolumeInfoPath(FileSystem& fileSystem, const char* path) {
  static const char* const kNames[] = {"System Volume Information", nullptr};
  return FirstFolderIsOneOf(fileSystem, path, kNames);
}

bool IsPseudoFileSystemPath(FileSystem& fileSystem, const char* path) {
  std::string absolute;
  if (path == nullptr || !fileSystem.FullPath(path, &absolute)) return false;
  return fileSystem.IsOnPseudoFileSystem(absolute.c_str());
}

bool IsSystemPath(FileSystem& fileSystem, const char* path) {
  return IsRecycleBinPath(fileSystem, path) || IsVolumeInfoPath(fileSystem, path) ||
         IsPseudoFileSystemPath(fileSystem, path);
}
