/*
 * TmpfsMount ties a mount to an object's life and keeps a failed mount's message for the test to
 * check; LeaveFreePages then makes such a disk nearly full.
 */
#include "common/ram_disk.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>

#include "gtest/gtest.h"

TmpfsMount::TmpfsMount(const std::string& path, size_t bytes) : path_(path) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  mounted_ = mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (!mounted_) error_ = strerror(errno);
}

TmpfsMount::~TmpfsMount() {
  // A plain unmount fails while something there is still in use; the lazy one takes the folder off
  // the tree at once.
  if (mounted_ && umount2(path_.c_str(), 0) != 0) umount2(path_.c_str(), MNT_DETACH);
}

void LeaveFreePages(const std::string& folder, size_t pages) {
  const std::string filler = folder + "/filler";
  int descriptor = open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(descriptor, 0) << strerror(errno);
  const std::string block(kPageBytes, 'f');
  off_t size = 0;
  ssize_t written;
  while ((written = write(descriptor, block.data(), block.size())) > 0) size += written;
  EXPECT_EQ(ENOSPC, errno);
  // Cutting the filler's tail frees whole pages: 2 pages shorten it by 8192 bytes.
  ASSERT_EQ(0, ftruncate(descriptor, size - static_cast<off_t>(pages * kPageBytes)));
  close(descriptor);
  struct statvfs disk;
  ASSERT_EQ(0, statvfs(folder.c_str(), &disk));
  ASSERT_EQ(kPageBytes, disk.f_bsize);
  ASSERT_EQ(pages, disk.f_bavail);
}
