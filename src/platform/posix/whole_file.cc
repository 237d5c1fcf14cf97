#include "platform/posix/whole_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/write_all.h"

namespace {

// Creates every missing folder of an absolute path. Whether it all worked
// shows when the last one is opened.
void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  ::mkdir(path.c_str(), 0700);
}

// Reads an open descriptor whole when it is a regular file of text no longer
// than longestFile, and closes it.
bool ReadWhole(int descriptor, size_t longestFile, mode_t requiredBits, std::string* text) {
  if (descriptor < 0) return false;
  struct stat status;
  std::string file;
  bool usable = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                (status.st_mode & requiredBits) == requiredBits && status.st_size <= static_cast<off_t>(longestFile);
  if (usable) {
    file.resize(longestFile + 1);
    size_t filled = 0;
    while (filled < file.size()) {
      const ssize_t got = ::read(descriptor, &file[filled], file.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) usable = false;
      if (got <= 0) break;
      filled += static_cast<size_t>(got);
    }
    file.resize(filled);
    // Grown since fstat, or holding bytes no text file has.
    if (filled > longestFile || file.find('\0') != std::string::npos) usable = false;
  }
  ::close(descriptor);
  if (!usable) return false;
  *text = file;
  return true;
}

}  // namespace

WholeFile::WholeFile(const char* fileName, mode_t mode, size_t longestFile)
    : fileName(fileName), mode(mode), longestFile(longestFile) {}

WholeFile::~WholeFile() { Close(); }

bool WholeFile::Open(const std::string& path) {
  if (folder >= 0) return true;
  MakeFolders(path);
  return OpenExisting(path);
}

bool WholeFile::OpenExisting(const std::string& path) {
  if (folder >= 0) return true;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  if (::access(path.c_str(), W_OK | X_OK) != 0) {
    ::close(descriptor);
    return false;
  }
  folder = descriptor;
  folderPath = path;
  return true;
}

bool WholeFile::Exists() const {
  struct stat status;
  return folder >= 0 && ::fstatat(folder, fileName, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool WholeFile::Read(std::string* text) const {
  if (folder < 0) return false;
  // O_NONBLOCK: a FIFO planted at the name must not hold the start up.
  const int descriptor = ::openat(folder, fileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  return ReadWhole(descriptor, longestFile, mode & S_IXUSR, text);
}

bool WholeFile::Write(const std::string& text) {
  if (folder < 0) return false;
  // The temporary name starts with a dot and ends in a number, so that no
  // file manager takes it for an entry of its own while it exists.
  std::string temporaryName;
  int descriptor = -1;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    temporaryName = "." + std::string(fileName) + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
    descriptor = ::openat(folder, temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (descriptor < 0 && errno != EEXIST) return false;
  }
  if (descriptor < 0) return false;

  mode_t permissions = mode;
  struct stat old;
  if (keepsPermissions && ::fstatat(folder, fileName, &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
    permissions = old.st_mode & 07777;
  bool written = WriteAll(descriptor, text.data(), text.size()) && ::fchmod(descriptor, permissions) == 0 &&
                 ::fsync(descriptor) == 0;
  if (::close(descriptor) != 0) written = false;
  if (written && ::renameat(folder, temporaryName.c_str(), folder, fileName) == 0) return true;
  ::unlinkat(folder, temporaryName.c_str(), 0);
  return false;
}

bool WholeFile::Remove() {
  return folder >= 0 && (::unlinkat(folder, fileName, 0) == 0 || errno == ENOENT);
}

void WholeFile::Close() {
  if (folder < 0) return;
  // Linux releases the descriptor even when close reports an error, so it is
  // never closed twice.
  ::close(folder);
  folder = -1;
}

bool ReadWholeRegularFile(const std::string& path, size_t longestFile, std::string* text) {
  // A system's default may well be a link (to an alternative, say); it is
  // only read.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  return ReadWhole(descriptor, longestFile, 0, text);
}
