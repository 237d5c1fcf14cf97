#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/scratch_folder.h"

// The tests' failing disk (tests/failing_disk/failing_disk.c, a FUSE file
// system) mounted for one test: it mirrors a source folder read-only and
// fails with EIO (Input/output error) exactly what it is told to:
//
//   FailingDisk disk(source, {FailingDisk::FailedListing("sub/folder"),
//                             FailingDisk::FailedBytes("a.wv", 5000, 5100),
//                             FailingDisk::FailedBytes("b.wv", 0, 16)});
//   if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
//   ... run the program on disk.MountPoint() ...
//
// HeldBytes makes such reads wait, as on a slow disk, until ReleaseHeldReads.
// OneFolderInode gives every folder the same inode number, as file systems
// whose numbers are not unique do; OneInode gives it to every entry.
//
// FailedStatus names an entry whose examination fails, on a disk that lists
// no entry types (a folder seen only through its name).
// FailedListing names a folder, relative to the source ("." for its top),
// whose listing fails while its entries are still found by name: a folder
// that cannot be read. FailedBytes fails every read of a file that touches
// bytes [from, to): its middle, or with from 0 its first bytes. Reads are
// not cached, so each read the program makes meets the rules afresh.
//
// The disk is unmounted and its process ended when the object goes, also
// when the test fails: nothing stays mounted or running. It needs root (or
// /dev/fuse and fusermount3) and the helper built with libfuse3; otherwise
// WhyNot() says why, and the test skips.
class FailingDisk {
 public:
  FailingDisk(const std::string& source, const std::vector<std::string>& rules);
  ~FailingDisk();
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  static std::string FailedListing(const std::string& folder);
  // Looking at the entry fails (stat, and so the lookup of its name); the
  // disk lists every entry without its type.
  static std::string FailedStatus(const std::string& entry);
  static std::string FailedBytes(const std::string& file, uint64_t from, uint64_t to);
  static std::string HeldBytes(const std::string& file, uint64_t from, uint64_t to);
  // Every folder of the disk reports inode number 1 (its files keep theirs).
  static std::string OneFolderInode();
  // Every entry of the disk, files too, reports inode number 1.
  static std::string OneInode();

  // Lets every held read go on, now and from now on.
  void ReleaseHeldReads();

  // Empty once mounted.
  const std::string& WhyNot() const { return whyNot_; }
  const std::string& MountPoint() const { return mountPoint_; }

 private:
  bool WaitUntilMounted();
  void Unmount();

  ScratchFolder scratch_;  // destroyed last: the mount point is gone before it
  std::string source_;
  std::string mountPoint_;
  std::string whyNot_;
  pid_t server_ = -1;
  bool mounted_ = false;
};
