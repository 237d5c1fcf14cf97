#include "common/scratch_folder.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

ScratchFolder::ScratchFolder() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/sonaudit-e2e-XXXXXX";
  if (!mkdtemp(&pattern[0])) throw std::runtime_error("cannot create a scratch folder");
  path_ = pattern;
}

static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

ScratchFolder::~ScratchFolder() {
  nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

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
