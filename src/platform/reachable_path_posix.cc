#include "platform/reachable_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/long_folder.h"

ReachablePath::ReachablePath(const char* path) : text_(path) {
  // A path short enough to open by name, a single name that long, or a
  // folder that cannot be opened: the path stays as given.
  NameInFolder place(path);
  if (place.Folder() < 0) return;
  // The link must lead to the very folder held, not to whatever else is
  // mounted at /proc (or to nothing).
  const std::string link = "/proc/self/fd/" + std::to_string(place.Folder());
  struct stat held, linked;
  if (fstat(place.Folder(), &held) != 0 || stat(link.c_str(), &linked) != 0 || held.st_dev != linked.st_dev ||
      held.st_ino != linked.st_ino)
    return;
  text_ = link + "/" + place.Name();
  heldFolder_ = place.Release();
}

ReachablePath::~ReachablePath() {
  if (heldFolder_ >= 0) close(heldFolder_);
}
