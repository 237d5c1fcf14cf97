/*
 * Builds a chain of nested folders one level at a time, each made and opened relative to the
 * descriptor of the one above, so no system call gets more than the top path or a single name. The
 * constructor leaves the last descriptor in deepest_, and moving, writing, reading and entering
 * the folder all start from it. path_ is joined up as text alongside and is not used to open
 * anything here.
 */
#include "common/deep_folder.h"
#include "common/tree_snapshot.h"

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
  // Saved first, because close may overwrite errno.
  const int error = errno;
  if (descriptor >= 0) close(descriptor);
  throw std::runtime_error(what + ": " + strerror(error));
}

}  // namespace

std::vector<std::string> DeepFolder::Names(int levels, size_t nameLength) {
  std::vector<std::string> names;
  for (int level = 0; level < levels; ++level) {
    names.push_back("level" + std::to_string(level) + "-");
    // Pads or cuts to the exact length: level 3 with nameLength 10 gives "level3-xxx", with
    // nameLength 4 just "leve". Equal names do no harm, as each folder lies inside the one before.
    names.back().resize(nameLength, 'x');
  }
  return names;
}

DeepFolder::DeepFolder(const std::string& top, int levels, size_t nameLength)
    : DeepFolder(top, Names(levels, nameLength)) {}

DeepFolder::DeepFolder(const std::string& top, const std::vector<std::string>& names) : path_(top) {
  // An O_PATH descriptor cannot list the folder, but it is enough as a base for the *at calls and
  // for fchdir.
  int folder = open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) Fail("cannot open " + top);
  for (const std::string& name : names) {
    // A folder left from an earlier chain is reused. If the existing name is a file, O_DIRECTORY
    // makes the openat below fail instead. The descriptor goes to Fail because a throwing
    // constructor runs no destructor.
    if (mkdirat(folder, name.c_str(), 0755) != 0 && errno != EEXIST) Fail("cannot make folder " + name, folder);
    const int next = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) Fail("cannot open folder " + name, folder);
    // The parent is closed once its child is open, so a chain of any depth holds one descriptor
    // between steps.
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
  // A relative `from` is resolved against the process's current folder, so MakeCurrent changes its
  // meaning. deepest_ is not handed to Fail here: the destructor still has to close it.
  if (renameat(AT_FDCWD, from.c_str(), deepest_, name.c_str()) != 0) Fail("cannot move " + from + " deep down");
}

void DeepFolder::Write(const std::string& name, const std::string& contents) const {
  const int file = openat(deepest_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) Fail("cannot write " + name);
  if (write(file, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()))
    Fail("cannot write all of " + name, file);
  close(file);
}

std::string DeepFolder::Read(const std::string& name) const {
  std::string contents;
  if (!ReadFileAt(deepest_, name.c_str(), &contents)) Fail("cannot read " + name);
  return contents;
}

void DeepFolder::MakeCurrent() const {
  if (fchdir(deepest_) != 0) Fail("cannot enter the deepest folder");
}
