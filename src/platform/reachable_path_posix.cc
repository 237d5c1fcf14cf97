#include "platform/reachable_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/posix/long_folder.h"

ReachablePath::ReachablePath(const char* path) : text_(path) {
  if (text_.size() < PATH_MAX) return;
  const size_t slash = text_.rfind('/');
  if (slash == std::string::npos) return;  // a single name that long: open says so
  const int folder = OpenLongFolder(text_.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  // The link must lead to the very folder held, not to whatever else is
  // mounted at /proc (or to nothing).
  const std::string link = "/proc/self/fd/" + std::to_string(folder);
  struct stat held, linked;
  if (fstat(folder, &held) != 0 || stat(link.c_str(), &linked) != 0 || held.st_dev != linked.st_dev ||
      held.st_ino != linked.st_ino) {
    close(folder);
    return;
  }
  heldFolder_ = folder;
  text_ = link + text_.substr(slash);
}

ReachablePath::~ReachablePath() {
  if (heldFolder_ >= 0) close(heldFolder_);
}
