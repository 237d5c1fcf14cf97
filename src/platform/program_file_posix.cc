#include "platform/program_file.h"

#include <sys/stat.h>
#include <unistd.h>

bool OwnProgramPath(std::string* path) {
  // readlink fills what room it has without saying whether it had to cut:
  // only a result shorter than the room is whole.
  std::string room(4096, '\0');
  ssize_t length;
  while ((length = ::readlink("/proc/self/exe", &room[0], room.size())) >= static_cast<ssize_t>(room.size()))
    room.resize(room.size() * 2);
  if (length <= 0) return false;
  room.resize(static_cast<size_t>(length));
  // A program file deleted or replaced since it started is shown with
  // " (deleted)" after its name; only a path that still names it counts.
  struct stat named;
  struct stat running;
  if (::stat(room.c_str(), &named) != 0 || ::stat("/proc/self/exe", &running) != 0 ||
      named.st_dev != running.st_dev || named.st_ino != running.st_ino)
    return false;
  *path = room;
  return true;
}
