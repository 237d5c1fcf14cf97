/*
 * Walks a folder tree depth first into one map. SnapshotTree opens the top and passes its
 * descriptor to SnapshotFolder, which calls itself for subfolders and uses ReadFileAt for what is
 * neither folder nor link. Each level holds its descriptor until all below it is done.
 */
#include "common/tree_snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Takes ownership of the descriptor.
void SnapshotFolder(int folder, const std::string& prefix, std::map<std::string, std::string>& entries) {
  // From here the stream owns the descriptor and closedir ends both; only a failed fdopendir
  // leaves it to be closed by hand.
  DIR* listing = fdopendir(folder);
  if (listing == nullptr) {
    close(folder);
    throw std::runtime_error("cannot list " + prefix);
  }
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = prefix.empty() ? name : prefix + "/" + name;
    struct stat status;
    // An entry that went away since it was listed is left out.
    if (fstatat(dirfd(listing), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      entries[path] = "<folder>";
      const int below = openat(dirfd(listing), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
      if (below >= 0) SnapshotFolder(below, path, entries);
    } else if (S_ISLNK(status.st_mode)) {
      char target[4096];
      const ssize_t length = readlinkat(dirfd(listing), name.c_str(), target, sizeof target);
      // readlinkat adds no closing zero, so the length bounds the text; a failure gives an empty
      // target.
      entries[path] = "<link to " + std::string(target, length > 0 ? static_cast<size_t>(length) : 0) + ">";
    } else {
      std::string bytes;
      entries[path] = ReadFileAt(dirfd(listing), name.c_str(), &bytes) ? bytes : "<unreadable>";
    }
  }
  closedir(listing);
}

}  // namespace

std::map<std::string, std::string> SnapshotTree(const std::string& top) {
  std::map<std::string, std::string> entries;
  const int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) throw std::runtime_error("cannot open " + top);
  SnapshotFolder(folder, "", entries);
  return entries;
}

bool ReadFileAt(int folder, const char* name, std::string* bytes) {
  const int file = openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (file < 0) return false;
  // The caller's string is touched only once the file is open.
  bytes->clear();
  char chunk[4096];
  ssize_t got;
  while ((got = read(file, chunk, sizeof chunk)) > 0) bytes->append(chunk, static_cast<size_t>(got));
  close(file);
  return true;
}
