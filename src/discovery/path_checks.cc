#include "discovery/path_checks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/path_style.h"
#include "platform/text.h"
#include "platform/windows_path.h"

void NormalizePathWith(char* text, const char* charactersToRemove, const char* separators, bool keepNamespacePrefix) {
  if (text == nullptr) return;
  // "\\?\" and "\\.\" stay whole: the '?' of the one is no wildcard here.
  size_t prefix = keepNamespacePrefix ? WindowsNamespacePrefixLength(text) : 0;
  // The two separators that open a network path stay too, so that "\\" and
  // "//" are no share rather than "\", the current drive's top.
  if (keepNamespacePrefix && prefix == 0 && std::strchr(separators, text[0]) != nullptr && text[0] != '\0' &&
      std::strchr(separators, text[1]) != nullptr && text[1] != '\0')
    prefix = 2;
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

// Whether the first folder below the drive root of an absolute path
// passes the test.
template <typename Test>
static bool FirstFolderPasses(FileSystem& fileSystem, const std::string& absolute, Test test) {
  std::string component;
  return FirstPathComponent(fileSystem, absolute.c_str(), &component) && test(component.c_str());
}

static bool IsRecycleBinName(const char* name) {
  for (const char* bin : {"RECYCLED", "Recycler", "$Recycle.Bin"})
    if (SameNameIgnoringAsciiCase(name, bin)) return true;
  return false;
}

static bool IsVolumeInfoName(const char* name) { return SameNameIgnoringAsciiCase(name, "System Volume Information"); }

// Whether the first folder below the drive's top of an absolute path bears
// one of the Windows system folders' names (the test) and the system's mark
// that the real ones always carry.
template <typename Test>
static bool FirstFolderIsMarked(FileSystem& fileSystem, const std::string& absolute, Test test) {
  std::string component;
  if (!FirstPathComponent(fileSystem, absolute.c_str(), &component) || !test(component.c_str())) return false;
  const size_t start = std::min(fileSystem.DrivePrefixLength(absolute.c_str()), absolute.size());
  return fileSystem.MarkedAsSystemFolder(absolute.substr(0, start + component.size()).c_str());
}

// Whether a name is one of the folders a Linux file system keeps at its top
// for itself: "lost+found", and the trash of the freedesktop rules, ".Trash"
// and ".Trash-" with a user id. Names on Linux keep their case.
static bool IsUnixDriveFolderName(const char* name) {
  if (std::strcmp(name, "lost+found") == 0 || std::strcmp(name, ".Trash") == 0) return true;
  static const char kUserTrash[] = ".Trash-";
  if (std::strncmp(name, kUserTrash, sizeof kUserTrash - 1) != 0) return false;
  const char* id = name + sizeof kUserTrash - 1;
  if (*id == '\0') return false;
  for (; *id != '\0'; ++id)
    if (*id < '0' || *id > '9') return false;
  return true;
}

// The path made absolute; false when it cannot be.
static bool Absolute(FileSystem& fileSystem, const char* path, std::string* absolute) {
  return path != nullptr && fileSystem.FullPath(path, absolute);
}

// Whether absolute is folder or lies inside it, as text.
static bool IsOrLiesInside(const std::string& absolute, const std::string& folder) {
  return absolute.compare(0, folder.size(), folder) == 0 &&
         (absolute.size() == folder.size() || absolute[folder.size()] == kPathSeparator);
}

static bool IsUserTrash(FileSystem& fileSystem, const std::string& absolute) {
  std::string trash;
  std::string trashAbsolute;
  return fileSystem.UserTrashFolder(&trash) && fileSystem.FullPath(trash.c_str(), &trashAbsolute) &&
         IsOrLiesInside(absolute, trashAbsolute);
}

bool IsRecycleBinPath(FileSystem& fileSystem, const char* path) {
  std::string absolute;
  return Absolute(fileSystem, path, &absolute) && FirstFolderIsMarked(fileSystem, absolute, IsRecycleBinName);
}

bool IsVolumeInfoPath(FileSystem& fileSystem, const char* path) {
  std::string absolute;
  return Absolute(fileSystem, path, &absolute) && FirstFolderIsMarked(fileSystem, absolute, IsVolumeInfoName);
}

// Asked for every folder a search meets: the path is made absolute once (the
// tests of Windows's folders take the absolute path as it is).
bool IsSystemPath(FileSystem& fileSystem, const char* path) {
  std::string absolute;
  if (!Absolute(fileSystem, path, &absolute)) return false;
  // Windows's own folders are looked for only on drives Windows writes (on
  // a Linux file system "Recycler" is an album like any other).
  const char* full = absolute.c_str();
  const bool atTop = (fileSystem.HoldsWindowsSystemFolders(full) &&
                      (IsRecycleBinPath(fileSystem, full) || IsVolumeInfoPath(fileSystem, full))) ||
                     (kUnixFoldersAtDriveTop && FirstFolderPasses(fileSystem, absolute, IsUnixDriveFolderName));
  return atTop || IsUserTrash(fileSystem, absolute) || fileSystem.IsOnPseudoFileSystem(full);
}
