#include "common/scratch_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

ScratchFolder::ScratchFolder() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/sonaudit-e2e-XXXXXX";
  if (!mkdtemp(&pattern[0])) throw std::runtime_error("cannot create a scratch folder");
  path_ = pattern;
}

// Removes the entry `name` of the folder `at`, and all below it when it is a
// folder (links are removed, not followed). Everything goes by descriptor,
// name by name, so that a tree whose paths pass PATH_MAX is removed too.
static void RemoveTree(int at, const char* name) {
  struct stat status;
  if (fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode)) {
    unlinkat(at, name, 0);
    return;
  }
  const int folder = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    // The names are taken first: a listing need not survive removals.
    std::vector<std::string> names;
    const int listed = dup(folder);
    if (DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr) {
      while (dirent* entry = readdir(listing)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
      }
      closedir(listing);
    } else if (listed >= 0) {
      close(listed);
    }
    for (const std::string& entry : names) RemoveTree(folder, entry.c_str());
    close(folder);
  }
  unlinkat(at, name, AT_REMOVEDIR);
}

ScratchFolder::~ScratchFolder() { RemoveTree(AT_FDCWD, path_.c_str()); }

std::string ScratchFolder::MakeFolder(const std::string& relativePath) const {
  std::string path = path_;
  size_t at = 0;
  while (at <= relativePath.size()) {
    size_t end = relativePath.find('/', at);
    if (end == std::string::npos) end = relativePath.size();
    path += "/" + relativePath.substr(at, end - at);
    mkdir(path.c_str(), S_IRWXU);
    at = end + 1;
  }
  return path;
}

std::vector<std::string> ScratchFolder::NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* entry = readdir(listing)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
  }
  std::sort(names.begin(), names.end());
  return names;
}
