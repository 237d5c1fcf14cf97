#include "desktop/file_managers/system_entry.h"

#include "platform/posix/whole_file.h"
#include "platform/posix/xdg_folders.h"

namespace {

// A system entry larger than this is not ours.
constexpr size_t kLongestEntry = 65536;

}  // namespace

bool SystemEntry::Find(std::string* path, std::string* text) const {
  if (requiredProgram != nullptr && !IsOnSearchPath(requiredProgram)) return false;
  for (const std::string& folder : SystemDataFolders()) {
    const std::string candidate = folder + "/" + subfolder + "/" + fileName;
    std::string found;
    // The first file of the name is the one the file manager takes.
    if (!ReadWholeRegularFile(candidate, kLongestEntry, &found)) continue;
    if (found.find(ownLine) == std::string::npos) return false;
    *path = candidate;
    *text = found;
    return true;
  }
  return false;
}

bool SystemEntry::Find(std::string* path) const {
  std::string text;
  return Find(path, &text);
}
