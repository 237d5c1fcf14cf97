#include "common/deep_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

// Closes the descriptor (when open) and throws, naming the cause.
[[noreturn]] void Fail(const std::string& what, int descriptor = -1) {
  const int error = errno;
  if (descriptor >= 0) close(descriptor);
  throw std::runtime_error(what + ": " + strerror(error));
}

}  // namespace

DeepFolder::DeepFolder(const std::string& top, int levels, size_t nameLength) : path_(top) {
  int folder = open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) Fail("cannot open " + top);
  for (int level = 0; level < levels; ++level) {
    std::string name = "level" + std::to_string(level) + "-";
    name.resize(nameLength, 'x');
    if (mkdirat(folder, name.c_str(), 0755) != 0) Fail("cannot make folder level " + std::to_string(level), folder);
    const int next = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) Fail("cannot open folder level " + std::to_string(level), folder);
    close(folder);
    folder = next;
    path_ += "/" + name;
  }
  deepest_ = folder;
}

DeepFolder::~DeepFolder() {
  if (deepest_ >= 0) close(deepest_);
}

void DeepFolder::MoveIn(const std::string& from, const std::string& name) const {
  if (renameat(AT_FDCWD, from.c_str(), deepest_, name.c_str()) != 0) Fail("cannot move " + from + " deep down");
}
