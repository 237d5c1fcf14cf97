#include "platform/posix/long_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

int OpenLongFolder(const char* folder, int flags) {
  const size_t length = strlen(folder);
  if (length == 0) return open("/", flags);
  if (length < PATH_MAX) return open(folder, flags);

  // Separators at either end would make a stretch absolute or leave the
  // folder itself opened only to pass through.
  std::string rest(folder);
  rest.erase(rest.find_last_not_of('/') + 1);
  rest.erase(0, rest.find_first_not_of('/'));
  if (rest.empty()) return open("/", flags);

  const int passFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  int at = folder[0] == '/' ? open("/", passFlags) : AT_FDCWD;
  if (at == -1) return -1;
  for (;;) {
    size_t cut = rest.size();
    if (cut >= PATH_MAX) {
      cut = rest.rfind('/', PATH_MAX - 1);
      if (cut == std::string::npos || cut == 0) cut = rest.size();  // one name too long: let open say so
    }
    const bool last = cut == rest.size();
    const int next = openat(at, rest.substr(0, cut).c_str(), last ? flags : passFlags);
    if (at != AT_FDCWD) close(at);
    if (next < 0 || last) return next;
    at = next;
    rest.erase(0, rest.find_first_not_of('/', cut));
  }
}

NameInFolder::NameInFolder(const char* path) : folder_(AT_FDCWD), name_(path) {
  const size_t slash = name_.rfind('/');
  // A single name that long is left for the call to refuse.
  if (name_.size() < PATH_MAX || slash == std::string::npos) return;
  folder_ = OpenLongFolder(name_.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  held_ = folder_ >= 0;
  name_.erase(0, slash + 1);
}

NameInFolder::~NameInFolder() {
  if (held_) close(folder_);
}
