/*
 * Answers folder and program lookups from the environment, read again on every call. The two user
 * folders go through BaseFolder, while the system lists and the program search share
 * AbsoluteEntries. Folders are returned without checking that they exist; only IsUsersOwnHome and
 * IsProgramIn look at the disk.
 */
#include "platform/posix/xdg_folders.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kSystemProgramFolders[] = "/usr/local/bin:/usr/bin:/bin";

// The setting when absolute, else the folder below HOME.
std::string BaseFolder(const char* variable, const char* belowHome) {
  const char* value = ::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const char* home = ::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + belowHome;
  return std::string();
}

// The absolute entries of a colon-separated list: an empty or relative one
// would depend on the folder the program was started in.
std::vector<std::string> AbsoluteEntries(const std::string& list) {
  std::vector<std::string> entries;
  size_t start = 0;
  // "/a::b:/c" gives "/a" and "/c"; the last end is the size, 8, so start becomes 9 and the loop
  // ends.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start && list[start] == '/') entries.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

bool IsProgramIn(const std::string& folders, const char* name) {
  for (const std::string& folder : AbsoluteEntries(folders)) {
    const std::string candidate = folder + "/" + name;
    struct stat status;
    // A folder can pass X_OK too, hence the regular-file test; stat follows links, so a link to a
    // program counts.
    if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

}  // namespace

std::string UserDataFolder() { return BaseFolder("XDG_DATA_HOME", "/.local/share"); }

std::string UserConfigFolder() { return BaseFolder("XDG_CONFIG_HOME", "/.config"); }

bool IsUsersOwnHome() {
  const char* home = ::getenv("HOME");
  struct stat status;
  return home != nullptr && home[0] == '/' && ::stat(home, &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == ::geteuid();
}

std::vector<std::string> SystemConfigFolders() {
  const char* value = ::getenv("XDG_CONFIG_DIRS");
  std::vector<std::string> folders = AbsoluteEntries(value != nullptr ? value : "");
  // Also reached when the variable is set but holds no absolute entry.
  if (folders.empty()) folders.push_back("/etc/xdg");
  return folders;
}

std::vector<std::string> SystemDataFolders() {
  const char* value = ::getenv("XDG_DATA_DIRS");
  std::vector<std::string> folders = AbsoluteEntries(value != nullptr ? value : "");
  if (folders.empty()) folders = {"/usr/local/share", "/usr/share"};
  return folders;
}

bool IsOnSearchPath(const char* name) {
  const char* searchPath = ::getenv("PATH");
  // The fallback is for an unset PATH only: an empty one has no entries, so nothing is found.
  return IsProgramIn(searchPath != nullptr ? searchPath : kSystemProgramFolders, name);
}

