#include "platform/posix/folder_listing.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/long_folder.h"

namespace {

class PosixFolderListing : public FolderListing {
 public:
  explicit PosixFolderListing(DIR* folder) : folder_(folder) {}
  ~PosixFolderListing() override { closedir(folder_); }

  bool Next(FolderEntry* entry) override {
    for (;;) {
      errno = 0;
      current_ = readdir(folder_);
      if (current_ == nullptr) return false;  // the end, or a folder that stopped reading
      entry->name = current_->d_name;
      entry->isFolder = false;
      entry->isSpecial = false;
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
          if (fstatat(dirfd(folder_), current_->d_name, &status, 0) != 0) return true;  // a broken link
          entry->isFolder = S_ISDIR(status.st_mode);
          entry->isSpecial = !entry->isFolder && !S_ISREG(status.st_mode);
          return true;
        }
        default:
          entry->isSpecial = true;
          return true;
      }
    }
  }

  EntryDetails Details() override {
    EntryDetails details;
    struct statx status;
    if (current_ == nullptr ||
        statx(dirfd(folder_), current_->d_name, 0, STATX_SIZE | STATX_BTIME | STATX_CTIME, &status) != 0)
      return details;
    details.size = static_cast<int64_t>(status.stx_size);
    // Not every file system keeps a birth time; the change time stands in.
    const struct statx_timestamp& time = (status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_ctime;
    details.creationTime = static_cast<uint64_t>(time.tv_sec) * 1000000000u + time.tv_nsec;
    return details;
  }

  FolderIdentity Identity() override {
    FolderIdentity identity;
    struct stat status;
    if (fstat(dirfd(folder_), &status) == 0) {
      identity.known = true;
      identity.device = static_cast<uint64_t>(status.st_dev);
      identity.inode = static_cast<uint64_t>(status.st_ino);
    }
    return identity;
  }

 private:
  DIR* folder_;
  struct dirent* current_ = nullptr;
};

}  // namespace

std::unique_ptr<FolderListing> OpenPosixListing(const char* folder) {
  const int descriptor = OpenLongFolder(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  DIR* listing = fdopendir(descriptor);
  if (listing == nullptr) {
    close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<FolderListing>(new PosixFolderListing(listing));
}
