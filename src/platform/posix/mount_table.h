#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The mounted file systems of a Linux system: where each is mounted and of
// what type. On Linux a mounted file system plays the part of a drive: the
// system folders are looked for right below the mount point that holds a
// path, and the mount points of pseudo file systems (proc, sysfs, ...) are
// system folders themselves.
class MountTable {
 public:
  // Reads the text of a mountinfo file (the format of /proc/self/mountinfo).
  // Lines that do not parse are skipped.
  static MountTable FromMountInfo(const char* text);

  // This system's table, read from /proc/self/mountinfo on first use and kept
  // for the life of the process. Always holds the root: when the file cannot
  // be read (no /proc) the root is the only mount.
  static const MountTable& System();

  // Adds a mount. The mount point is absolute; a trailing '/' is dropped, so
  // the root becomes the empty text, which stands for "/". Of mounts at one
  // point, the one mounted over the others decides: by the ids (id and
  // parent as in mountinfo) or, without them (-1), the one added last.
  // device is the st_dev of the file system's files.
  void Add(const char* mountPoint, const char* type, uint64_t device = 0, long id = -1, long parent = -1);

  size_t Count() const { return mounts.size(); }
  const std::string& PointAt(size_t index) const { return mounts[index].point; }
  const std::string& TypeAt(size_t index) const { return mounts[index].type; }

  // The length of the mount point that holds an absolute path (the longest
  // one that is a prefix ending on a component boundary), plus 1 for the
  // '/' that follows it. The root gives 1; a path equal to a mount point
  // gives its full length, leaving nothing after the prefix. 0 when no mount
  // holds the path (a relative path). The empty path stands for the root.
  size_t DrivePrefixLength(const char* absolutePath) const;

  // Whether the file system that holds an absolute path is a pseudo file
  // system (proc, sysfs, devtmpfs, cgroup and the like) that holds no files
  // worth checking.
  bool IsOnPseudoFileSystem(const char* absolutePath) const;

  // Whether the file system that holds an absolute path is of a type Windows
  // writes (vfat, exfat, ntfs, ntfs3, fuseblk).
  bool IsOnWindowsFileSystem(const char* absolutePath) const;

  // Whether an absolute path is itself a mount point ("/" or the empty text
  // for the root; one trailing '/' allowed).
  bool IsMountPoint(const char* absolutePath) const;

  // The type of the file system that holds an absolute path ("ext4",
  // "fuse.sshfs"); empty when no mount holds it.
  std::string TypeHolding(const char* absolutePath) const;

  // Whether a device (a folder's st_dev) is that of a pseudo file system.
  bool IsPseudoDevice(uint64_t device) const;

  static bool IsPseudoType(const char* type);

  // Where a cgroup v1 hierarchy that holds controller ("cpu") is mounted,
  // and the cgroup that is its top there (mountinfo's root: "/" on a host,
  // the container's own cgroup in a container without a cgroup namespace).
  // False when none is mounted (a system of the unified hierarchy alone).
  bool FindCgroupV1(const char* controller, std::string* point, std::string* root) const;

 private:
  struct Mount {
    std::string point;  // without trailing '/'; the root is ""
    std::string type;
    uint64_t device = 0;
    long id = -1;
    long parent = -1;
    std::string root;          // the folder of the file system mounted here
    std::string superOptions;  // "rw,cpu,cpuacct"
  };

  // Whether another mount at the same point lies over this one.
  bool Covered(const Mount& mount) const;

  // The mount whose point is the longest path-prefix of absolutePath; of
  // mounts stacked at that point, the top-most, whose files a path reaches.
  const Mount* Holding(const char* absolutePath) const;

  std::vector<Mount> mounts;
};
