#include "discovery/path_checks.h"

#include <cstring>
#include <string>

#include "platform/path_scan.h"
#include "platform/path_style.h"

void NormalizePathWith(char* text, const char* charactersToRemove, const char* separators) {
  if (text == nullptr) return;
  size_t kept = 0;
  for (size_t i = 0; text[i] != '\0'; ++i) {
    if (std::strchr(charactersToRemove, text[i]) == nullptr) text[kept++] = text[i];
  }
  text[kept] = '\0';
  if (kept > 0 && std::strchr(separators, text[kept - 1]) != nullptr) text[kept - 1] = '\0';
}

void NormalizePath(char* text) { NormalizePathWith(text, kCharactersNotInNames, kPathSeparators); }

bool FileExists(FileSystem& fileSystem, const char* path) {
  return path != nullptr && fileSystem.LookupEntry(path) == EntryKind::File;
}

bool FirstPathComponent(FileSystem& fileSystem, const char* path, char* component) {
  if (path == nullptr || path[0] == '\0') return false;
  size_t length = std::strlen(path);
  size_t prefix = fileSystem.DrivePrefixLength(path);
  if (prefix > length) prefix = length;
  const char* start = path + prefix;
  const char* end = FirstPathSeparator(start);
  if (end == nullptr) end = path + length;
  size_t componentLength = static_cast<size_t>(end - start);
  if (componentLength == 0 || componentLength >= kPathBufferSize) return false;
  std::memcpy(component, start, componentLength);
  component[componentLength] = '\0';
  return true;
}

// Compares ignoring the case of A to Z only, by unsigned byte values, so that
// no code page's case rules can make two different names meet.
static bool SameNameIgnoringAsciiCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a);
    unsigned char y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// Whether the first folder below the drive root of path's absolute form bears
// one of the names (a null-terminated list).
static bool FirstFolderIsOneOf(FileSystem& fileSystem, const char* path, const char* const* names) {
  std::string absolute;
  if (path == nullptr || !fileSystem.FullPath(path, &absolute)) return false;
  char component[kPathBufferSize];
  if (!FirstPathComponent(fileSystem, absolute.c_str(), component)) return false;
  for (; *names != nullptr; ++names) {
    if (SameNameIgnoringAsciiCase(component, *names)) return true;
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
