/*
 * Picks the history's default folder from the environment, makes folders, names the network file
 * system under a path and stamps files, all through direct system calls. NetworkFileSystemOf first
 * climbs to a place that exists, then goes by the number statfs gives, and asks the mount table
 * only when that number says no more than FUSE.
 */
#include "platform/history_place.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <cstdlib>

#include "platform/posix/mount_table.h"

namespace {

// statfs's f_type of the network file systems whose locks SQLite cannot
// trust (linux/magic.h; CIFS and SMB2 are the kernel's cifs client).
struct NetworkType {
  long type;
  const char* name;
};
constexpr NetworkType kNetworkTypes[] = {
    {0x6969, "NFS"},                 // NFS_SUPER_MAGIC
    {0x517B, "SMB"},                 // SMB_SUPER_MAGIC
    {static_cast<long>(0xFF534D42), "SMB"},  // CIFS_SUPER_MAGIC
    {static_cast<long>(0xFE534D42), "SMB"},  // SMB2_SUPER_MAGIC
    {0x564c, "NCP"},                 // NCP_SUPER_MAGIC
    {0x6B414653, "AFS"},             // AFS_FS_MAGIC
};
constexpr long kFuseType = 0x65735546;  // FUSE_SUPER_MAGIC

// FUSE file systems that reach another machine: the mount table names them
// as "fuse.sshfs" and the like.
const char* NetworkFuseName(const char* type) {
  if (strcmp(type, "fuse.sshfs") == 0) return "SSHFS";
  if (strcmp(type, "fuse.rclone") == 0) return "rclone";
  // A prefix match, so "fuse.smbnetfs" counts as well.
  if (strncmp(type, "fuse.smb", 8) == 0) return "SMB";
  return "";
}

// The path itself, else the nearest folder above it that exists.
std::string ExistingPlace(const char* path) {
  std::string place = path;
  struct stat status;
  // With only /a present, "/a/b/c" shrinks to "/a/b" and then "/a". A relative "x/y" with no x
  // runs out of slashes and ends at the current folder.
  while (!place.empty() && ::stat(place.c_str(), &status) != 0) {
    const size_t slash = place.find_last_of('/');
    if (slash == std::string::npos) return ".";
    place.resize(slash == 0 ? 1 : slash);
  }
  return place.empty() ? "/" : place;
}

}  // namespace

std::string DefaultHistoryFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative value is passed over, as if unset; otherwise the history would move with the
  // working folder.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/sonaudit";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/sonaudit";
  return std::string();
}

bool MakeFolders(const std::string& folder, std::string* failure) {
  // Searching from 1 skips the leading slash, so mkdir never gets an empty name: "/a/b" yields
  // "/a", then "/a/b". The last round has slash at npos, and substr then takes the whole path.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    // Folders that exist keep their mode; new ones are open to their owner alone. Those made
    // before a failure stay.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *failure = strerror(errno);
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

std::string NetworkFileSystemOf(const char* path) {
  const std::string place = ExistingPlace(path);
  struct statfs status;
  if (::statfs(place.c_str(), &status) != 0) return std::string();
  const long type = static_cast<long>(status.f_type);
  for (const NetworkType& network : kNetworkTypes)
    if (type == network.type) return network.name;
  if (type != kFuseType) return std::string();
  // NetworkFuseName returns a literal, never a pointer into the temporary type text, which is gone
  // after this statement.
  return NetworkFuseName(MountTable::System().TypeHolding(place.c_str()).c_str());
}

FileStamp ReadFileStamp(const char* path) {
  FileStamp stamp;
  struct stat status;
  if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return stamp;
  stamp.known = true;
  stamp.size = static_cast<uint64_t>(status.st_size);
  // Widened before multiplying, so that a 32-bit time_t cannot overflow: 5 s and 250 ns give
  // 5000000250.
  stamp.modifiedNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  stamp.device = static_cast<uint64_t>(status.st_dev);
  stamp.inode = static_cast<uint64_t>(status.st_ino);
  return stamp;
}

std::string SystemErrorText(int code) { return strerror(code); }
