#include "platform/file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/interruption.h"
#include "platform/posix/absolute_path.h"
#include "platform/posix/folder_listing.h"
#include "platform/posix/long_folder.h"
#include "platform/posix/mount_table.h"
#include "platform/posix/readable_file.h"
#include "platform/posix/write_all.h"

namespace {

// The root normalises to the empty text, which stands for "/" in every lookup.
const char* RootIfEmpty(const char* path) { return (path != nullptr && path[0] == '\0') ? "/" : path; }

// stat (following a link) or lstat, for a path of any length.
bool StatAnyLength(const char* path, struct stat* status, bool followLink) {
  if (path == nullptr) return false;
  const NameInFolder entry(RootIfEmpty(path));
  return ::fstatat(entry.Folder(), entry.Name(), status, followLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

// Removes the name when it holds a regular file: a link, a pipe or a folder
// at the name stays. Only the name goes: a file with other names (a hard
// link) keeps them.
bool RemoveRegularFile(const NameInFolder& place) {
  struct stat status;
  return ::fstatat(place.Folder(), place.Name(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
         ::unlinkat(place.Folder(), place.Name(), 0) == 0;
}

// The report. It keeps the folder and the identity of the file it created, so
// that removing it later never deletes a file that has taken its name since.
// A descriptor that only pins the file stays open until the end: without it,
// a file made after this one was deleted could get its inode number.
class PosixWritableFile : public WritableFile, private InterruptionStep {
 public:
  explicit PosixWritableFile(const char* path) : place(path) {}
  ~PosixWritableFile() override {
    RemoveInterruptionStep(this);
    Close();
    if (pinned >= 0) ::close(pinned);
  }

  // O_NONBLOCK keeps a FIFO planted at the name from blocking the open until
  // some reader comes; it changes nothing for a regular file.
  bool Create(bool exclusive) {
    // An existing file is never emptied in place: it may be one with other
    // names (a snapshot tree made with hard links), whose other names keep
    // their record. Its name is removed and a new file made; anything else
    // at the name (a link, a pipe, a folder) stays, and the exclusive
    // creation then fails.
    if (!exclusive) RemoveRegularFile(place);
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    do {
      descriptor = ::openat(place.Folder(), place.Name(), flags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return Failed(strerror(errno));
    // Only a regular file takes the text: never a FIFO, a terminal or a disk.
    if (::fstat(descriptor, &created) != 0 || !S_ISREG(created.st_mode)) {
      Close();
      return Failed(kNotRegularFile);
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    struct stat named;
    pinned = ::openat(place.Folder(), place.Name(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (pinned >= 0 && (::fstat(pinned, &named) != 0 || !SameFile(named, created))) {
      ::close(pinned);  // already swapped for another: it will not be removed
      pinned = -1;
    }
    return true;
  }

  bool Write(const char* bytes, size_t length) override {
    return descriptor >= 0 && (WriteAll(descriptor, bytes, length) || Failed(strerror(errno)));
  }

  bool Commit() override { return descriptor >= 0 && (::fsync(descriptor) == 0 || Failed(strerror(errno))); }

  std::string LastFailure() const override { return lastFailure; }

  bool Close() override {
    if (descriptor < 0) return false;
    // No retry on EINTR: on Linux the descriptor is released either way, and
    // closing it again could close one that another open has reused.
    int result = ::close(descriptor);
    descriptor = -1;
    return result == 0;
  }

  bool Remove() override {
    struct stat now;
    if (pinned < 0 || ::fstatat(place.Folder(), place.Name(), &now, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return SameFile(now, created) && ::unlinkat(place.Folder(), place.Name(), 0) == 0;
  }

  void RemoveOnInterruption(bool remove) override {
    if (remove)
      AddInterruptionStep(this);
    else
      RemoveInterruptionStep(this);
  }

 private:
  // Runs in the signal handler: Remove makes only fstatat and unlinkat calls.
  void UndoOnInterruption() override { Remove(); }

  // Keeps the system's message of a failed call; always false.
  bool Failed(const char* message) {
    lastFailure = message;
    return false;
  }

  static bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }

  NameInFolder place;
  int descriptor = -1;
  int pinned = -1;
  struct stat created = {};
  std::string lastFailure;
};

class PosixFileSystem : public FileSystem {
 public:
  bool ReadAttributes(const char* path, bool* isFolder) override {
    struct stat status;
    if (!StatAnyLength(path, &status, /*followLink=*/true)) return false;
    if (isFolder != nullptr) *isFolder = S_ISDIR(status.st_mode);
    return true;
  }

  EntryKind LookupEntry(const char* path) override {
    // stat follows links: a link to a file is a file, a link to a folder a folder.
    struct stat status;
    if (!StatAnyLength(path, &status, /*followLink=*/true)) return EntryKind::Missing;
    return S_ISDIR(status.st_mode) ? EntryKind::Folder : EntryKind::File;
  }

  bool CurrentFolder(std::string* folder) override {
    // getcwd wants room for the whole folder; grow until it fits.
    std::string room(4096, '\0');
    while (::getcwd(&room[0], room.size()) == nullptr) {
      if (errno != ERANGE) return false;
      room.resize(room.size() * 2);
    }
    folder->assign(room.c_str());
    return true;
  }

  bool FullPath(const char* path, std::string* absolute) override {
    if (path == nullptr) return false;
    std::string currentFolder;
    if (path[0] != '/' && path[0] != '\0' && !CurrentFolder(&currentFolder)) return false;
    return AbsolutePathAsText(currentFolder.c_str(), path, absolute);
  }

  bool AbsoluteTarget(const char* path, std::string* absolute) override {
    if (path == nullptr) return false;
    std::string currentFolder;
    if (path[0] != '/' && path[0] != '\0' && !CurrentFolder(&currentFolder)) return false;
    // lstat: a link is no plain folder, so the ".." after it stays.
    return AbsolutePathKeepingLinks(
        currentFolder.c_str(), path,
        [](const std::string& folder) {
          struct stat status;
          return StatAnyLength(folder.c_str(), &status, /*followLink=*/false) && S_ISDIR(status.st_mode);
        },
        absolute);
  }

  FolderIdentity IdentityOf(const char* path) override {
    FolderIdentity identity;
    struct stat status;
    if (!StatAnyLength(path, &status, /*followLink=*/true)) return identity;
    identity.known = true;
    identity.device = static_cast<uint64_t>(status.st_dev);
    identity.inode = static_cast<uint64_t>(status.st_ino);
    // In doubt (a path too long to ask about) the identity is not unique.
    struct statfs fileSystem;
    identity.unique = statfs(path, &fileSystem) == 0 && NumbersEntriesApart(fileSystem.f_type);
    return identity;
  }

  size_t DrivePrefixLength(const char* absolutePath) override {
    return MountTable::System().DrivePrefixLength(absolutePath);
  }

  bool IsOnPseudoFileSystem(const char* absolutePath) override {
    return MountTable::System().IsOnPseudoFileSystem(absolutePath);
  }

  bool HoldsWindowsSystemFolders(const char* absolutePath) override {
    return MountTable::System().IsOnWindowsFileSystem(absolutePath);
  }

  bool MarkedAsSystemFolder(const char*) override { return true; }

  std::string WorkingForm(const char* path) override { return path; }

  bool IsDriveRoot(const char* path) override {
    std::string absolute;
    return FullPath(path, &absolute) && MountTable::System().IsMountPoint(absolute.c_str());
  }

  bool TempFolder(std::string* folder) override {
    const char* variable = std::getenv("TMPDIR");
    folder->assign(variable != nullptr && variable[0] != '\0' ? variable : "/tmp");
    // "/" loses its only '/' and becomes the empty text, the root.
    folder->erase(folder->find_last_not_of('/') + 1);
    return true;
  }

  std::unique_ptr<WritableFile> OpenForWriting(const char* path, bool exclusive,
                                               std::string* failure = nullptr) override {
    if (path == nullptr) return nullptr;
    std::unique_ptr<PosixWritableFile> file(new PosixWritableFile(path));
    if (!file->Create(exclusive)) {
      if (failure != nullptr) *failure = file->LastFailure();
      return nullptr;
    }
    return file;
  }

  std::unique_ptr<ReadableFile> OpenForReading(const char* path, std::string* message) override {
    if (path == nullptr) return nullptr;
    return OpenPosixReadableFile(path, message);
  }

  bool RemoveFile(const char* path) override {
    return path != nullptr && RemoveRegularFile(NameInFolder(RootIfEmpty(path)));
  }

  bool NameInUse(const char* path) override {
    struct stat status;
    return StatAnyLength(path, &status, /*followLink=*/false);
  }

  bool IsLink(const char* path) override {
    struct stat status;
    return StatAnyLength(path, &status, /*followLink=*/false) && S_ISLNK(status.st_mode);
  }

  std::unique_ptr<FolderListing> OpenListing(const char* folder, std::string* failure) override {
    return folder != nullptr ? OpenPosixListing(folder, failure) : nullptr;
  }

  // The freedesktop rule: $XDG_DATA_HOME when it is an absolute path, else
  // ~/.local/share; the trash is "Trash" in it.
  bool UserTrashFolder(std::string* folder) override {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const bool dataGiven = data != nullptr && data[0] == '/';
    if (!dataGiven && (home == nullptr || home[0] != '/')) return false;
    folder->assign(dataGiven ? data : home);
    folder->erase(folder->find_last_not_of('/') + 1);
    folder->append(dataGiven ? "/Trash" : "/.local/share/Trash");
    return true;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}
