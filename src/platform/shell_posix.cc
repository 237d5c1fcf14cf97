#include "platform/shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>

#include <string>

#include "platform/file_system.h"

extern char** environ;

namespace {

bool HasGraphicalSession() {
  const char* display = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  return (display != nullptr && display[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// xdg-open, started in a session of its own with no standard streams, so
// that neither its output nor its lifetime is tied to the run. The path goes
// as one argument, absolute, so no name can read as an option.
class PosixShell : public Shell {
 public:
  bool OpenDocument(const char* path) override {
    if (!HasGraphicalSession()) return false;
    std::string absolute;
    if (!SystemFileSystem().FullPath(path, &absolute)) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int stream = 0; stream <= 2; ++stream)
      posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    char program[] = "xdg-open";
    char* arguments[] = {program, &absolute[0], nullptr};
    pid_t child;
    const bool started = posix_spawnp(&child, program, &actions, &attributes, arguments, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started;
  }
};

}  // namespace

Shell& SystemShell() {
  static PosixShell shell;
  return shell;
}
