#include "platform/posix/folder_listing.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>

#include "platform/descriptors.h"
#include "platform/posix/long_folder.h"
#include "platform/posix/mount_table.h"

namespace {

class PosixFolderListing : public FolderListing {
 public:
  explicit PosixFolderListing(DIR* folder) : folder_(folder) {}
  ~PosixFolderListing() override { closedir(folder_); }

  bool Next(FolderEntry* entry) override {
    for (;;) {
      errno = 0;
      current_ = readdir(folder_);
      if (current_ == nullptr) {
        // The end, or a folder whose reading failed (a failing disk's EIO).
        if (errno != 0) failure_ = strerror(errno);
        return false;
      }
      entry->name = current_->d_name;
      entry->isFolder = false;
      entry->isSpecial = false;
      entry->isLink = false;
      entry->unexamined.clear();
      // The entry's own type spares a stat; links (and file systems that
      // give no type) are looked through, so a link to a folder is a folder.
      switch (current_->d_type) {
        case DT_DIR:
          entry->isFolder = true;
          return true;
        case DT_REG:
          return true;
        case DT_LNK:
        case DT_UNKNOWN: {
          struct stat status;
          if (fstatat(dirfd(folder_), current_->d_name, &status, 0) != 0) {
            // A link whose target does not exist is a broken link, and so is
            // a loop of links (a link to itself): both lead to nothing.
            if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) entry->unexamined = strerror(errno);
            return true;
          }
          entry->isFolder = S_ISDIR(status.st_mode);
          entry->isSpecial = !entry->isFolder && !S_ISREG(status.st_mode);
          entry->isLink = entry->isFolder && IsLinkItself();
          return true;
        }
        default:
          entry->isSpecial = true;
          return true;
      }
    }
  }

  std::string Failure() override { return failure_; }

  // Whether the current entry's name is itself a link (its type may be
  // unknown to the listing).
  bool IsLinkItself() {
    if (current_->d_type == DT_LNK) return true;
    struct stat status;
    return fstatat(dirfd(folder_), current_->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
  }

  FolderIdentity Identity() override {
    FolderIdentity identity;
    struct statx status;
    if (statx(dirfd(folder_), "", AT_EMPTY_PATH, STATX_INO, &status) == 0) {
      identity.known = true;
      identity.device = makedev(status.stx_dev_major, status.stx_dev_minor);
      identity.inode = status.stx_ino;
      struct statfs fileSystem;
      identity.unique = fstatfs(dirfd(folder_), &fileSystem) == 0 && NumbersEntriesApart(fileSystem.f_type);
    }
    return identity;
  }

  // A kernel that cannot tell leaves every folder suspect.
  bool IsMountTop() override {
    struct statx status;
    if (statx(dirfd(folder_), "", AT_EMPTY_PATH, STATX_INO, &status) != 0) return true;
    if (!(status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)) return true;
    return (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }

  // By the device the folder is on, not by its path: a path through a link
  // names the link's folder, not the file system the link leads to.
  bool OnPseudoFileSystem() override {
    const FolderIdentity identity = Identity();
    return identity.known && MountTable::System().IsPseudoDevice(identity.device);
  }

 private:
  DIR* folder_;
  struct dirent* current_ = nullptr;
  std::string failure_;
};

constexpr long kFuseMagic = 0x65735546;

}  // namespace

bool NumbersEntriesApart(long fileSystemType) { return fileSystemType != kFuseMagic; }

std::unique_ptr<FolderListing> OpenPosixListing(const char* folder, std::string* failure) {
  const int descriptor = OpenLongFolder(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    NoteOpenFailure(errno);
    // A folder gone since its parent was listed, or replaced by a file, has
    // nothing to read; every other refusal is a folder passed over.
    if (failure != nullptr) *failure = errno == ENOENT || errno == ENOTDIR ? "" : strerror(errno);
    return nullptr;
  }
  DIR* listing = fdopendir(descriptor);
  if (listing == nullptr) {
    if (failure != nullptr) *failure = strerror(errno);
    close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<FolderListing>(new PosixFolderListing(listing));
}
