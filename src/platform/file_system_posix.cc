#include "platform/file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/absolute_path.h"
#include "platform/folder_listing_posix.h"
#include "platform/mount_table.h"
#include "platform/path_style.h"
#include "platform/write_all_posix.h"

// The root normalises to the empty text, which stands for "/" in every lookup.
static const char* RootIfEmpty(const char* path) { return (path != nullptr && path[0] == '\0') ? "/" : path; }

static bool CopyText(const char* text, size_t length, char* buffer, size_t size) {
  if (buffer == nullptr || length + 1 > size) return false;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return true;
}

class PosixWritableFile : public WritableFile {
 public:
  explicit PosixWritableFile(int descriptor) : descriptor(descriptor) {}
  ~PosixWritableFile() override { Close(); }

  bool Write(const char* bytes, size_t length) override {
    return descriptor >= 0 && WriteAll(descriptor, bytes, length);
  }

  bool Commit() override { return descriptor >= 0 && ::fsync(descriptor) == 0; }

  bool Close() override {
    if (descriptor < 0) return false;
    // No retry on EINTR: on Linux the descriptor is released either way, and
    // closing it again could close one that another open has reused.
    int result = ::close(descriptor);
    descriptor = -1;
    return result == 0;
  }

 private:
  int descriptor;
};

class PosixFileSystem : public FileSystem {
 public:
  bool ReadAttributes(const char* path, bool* isFolder) override {
    struct stat status;
    if (path == nullptr || ::stat(RootIfEmpty(path), &status) != 0) return false;
    if (isFolder != nullptr) *isFolder = S_ISDIR(status.st_mode);
    return true;
  }

  EntryKind LookupEntry(const char* path) override {
    // stat follows links: a link to a file is a file, a link to a folder a folder.
    struct stat status;
    if (path == nullptr || ::stat(RootIfEmpty(path), &status) != 0) return EntryKind::Missing;
    return S_ISDIR(status.st_mode) ? EntryKind::Folder : EntryKind::File;
  }

  bool CurrentFolder(char* buffer, size_t size) override {
    if (buffer == nullptr || size == 0) return false;
    return ::getcwd(buffer, size) != nullptr;
  }

  bool FullPath(const char* path, char* buffer, size_t size) override {
    if (path == nullptr) return false;
    std::string currentFolder;
    if (path[0] != '/' && path[0] != '\0') {
      // getcwd wants room for the whole folder; grow until it fits.
      std::string room(4096, '\0');
      while (::getcwd(&room[0], room.size()) == nullptr) {
        if (errno != ERANGE) return false;
        room.resize(room.size() * 2);
      }
      currentFolder = room.c_str();
    }
    return AbsolutePathAsText(currentFolder.c_str(), path, buffer, size);
  }

  size_t DrivePrefixLength(const char* absolutePath) override {
    return MountTable::System().DrivePrefixLength(absolutePath);
  }

  bool IsOnPseudoFileSystem(const char* absolutePath) override {
    return MountTable::System().IsOnPseudoFileSystem(absolutePath);
  }

  bool IsDriveRoot(const char* path) override {
    char absolute[kPathBufferSize];
    return FullPath(path, absolute, sizeof absolute) && MountTable::System().IsMountPoint(absolute);
  }

  bool TempFolder(char* buffer, size_t size) override {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || folder[0] == '\0') folder = "/tmp";
    size_t length = std::strlen(folder);
    // "/" loses its only '/' and becomes the empty text, the root.
    while (length > 0 && folder[length - 1] == '/') --length;
    return CopyText(folder, length, buffer, size);
  }

  std::unique_ptr<WritableFile> OpenForWriting(const char* path, bool exclusive) override {
    if (path == nullptr) return nullptr;
    // O_NONBLOCK keeps a FIFO planted at the name from blocking the open
    // until some reader comes; it changes nothing for a regular file.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (exclusive) flags |= O_EXCL;
    int descriptor;
    do {
      descriptor = ::open(path, flags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return nullptr;
    // Only a regular file takes the text: never a FIFO, a terminal or a disk.
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(descriptor);
      return nullptr;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<WritableFile>(new PosixWritableFile(descriptor));
  }

  bool RemoveFile(const char* path) override { return path != nullptr && ::unlink(path) == 0; }

  bool NameInUse(const char* path) override {
    struct stat status;
    return path != nullptr && ::lstat(RootIfEmpty(path), &status) == 0;
  }

  bool IsLink(const char* path) override {
    struct stat status;
    return path != nullptr && ::lstat(RootIfEmpty(path), &status) == 0 && S_ISLNK(status.st_mode);
  }

  std::unique_ptr<FolderListing> OpenListing(const char* folder) override {
    return folder != nullptr ? OpenPosixListing(folder) : nullptr;
  }
};

FileSystem& SystemFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}
