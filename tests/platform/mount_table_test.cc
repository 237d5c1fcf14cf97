#include "platform/posix/mount_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

static const char kMountInfo[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:5 / /proc rw,nosuid,nodev shared:12 - proc proc rw\n"
    "24 22 0:6 / /sys rw - sysfs sysfs rw\n"
    "30 22 8:17 / /media/My\\040Disk rw,relatime shared:30 master:2 - vfat /dev/sdb1 rw\n"
    "31 30 8:18 / /media/My\\040Disk/inner rw - ntfs3 /dev/sdb2 rw\n"
    "32 22 0:40 / /srv/back\\134slash\\011tab rw - tmpfs tmpfs rw\n"
    "this line is not a mount\n"
    "33 22 0:41 / /no-separator rw shared:5 tmpfs tmpfs rw\n"
    "34 22 0:42 / relative rw - tmpfs tmpfs rw\n"
    "35 22 0:43 / /srv/odd\\04 rw - tmpfs tmpfs rw";  // no final newline

TEST(MountTable, ParsesMountPointsAndTypesDecodingEscapes) {
  MountTable table = MountTable::FromMountInfo(kMountInfo);
  ASSERT_EQ(7u, table.Count());
  const char* const points[] = {"", "/proc", "/sys", "/media/My Disk", "/media/My Disk/inner",
                                "/srv/back\\slash\ttab", "/srv/odd\\04"};
  const char* const types[] = {"ext4", "proc", "sysfs", "vfat", "ntfs3", "tmpfs", "tmpfs"};
  for (size_t i = 0; i < table.Count(); ++i) {
    EXPECT_EQ(points[i], table.PointAt(i)) << i;
    EXPECT_EQ(types[i], table.TypeAt(i)) << i;
  }
}

TEST(MountTable, DrivePrefixIsTheLongestMountPointOnAComponentBoundary) {
  MountTable table = MountTable::FromMountInfo(kMountInfo);
  struct Case {
    const char* path;
    size_t expected;
  } cases[] = {
      {"/", 1},
      {"/home/user/Music", 1},
      {"/media/My Disk/RECYCLED", 15},
      {"/media/My Disk", 14},  // the mount point itself: nothing follows the prefix
      {"/media/My Disk/inner/x", 21},
      {"/media/My Diskette/x", 1},
      {"/media/My Disk/innerx", 15},
      {"", 0},  // the root normalised
      {"relative/path", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, table.DrivePrefixLength(c.path)) << c.path;
}

TEST(MountTable, WithoutARootMountAnAbsolutePathHasNoPrefix) {
  MountTable table;
  table.Add("/media/win/", "ntfs3");
  EXPECT_EQ(11u, table.DrivePrefixLength("/media/win/x"));
  EXPECT_EQ(0u, table.DrivePrefixLength("/home"));
}

TEST(MountTable, PseudoFileSystemIsTheTypeOfTheMountThatHoldsThePath) {
  MountTable table = MountTable::FromMountInfo(kMountInfo);
  EXPECT_TRUE(table.IsOnPseudoFileSystem("/proc"));
  EXPECT_TRUE(table.IsOnPseudoFileSystem("/proc/1/fd"));
  EXPECT_TRUE(table.IsOnPseudoFileSystem("/sys/class"));
  EXPECT_FALSE(table.IsOnPseudoFileSystem("/processes"));
  EXPECT_FALSE(table.IsOnPseudoFileSystem("/"));
  EXPECT_FALSE(table.IsOnPseudoFileSystem("/media/My Disk"));
  EXPECT_FALSE(table.IsOnPseudoFileSystem("/srv/back\\slash\ttab"));  // tmpfs holds real files
  EXPECT_FALSE(table.IsOnPseudoFileSystem("relative"));

  for (const char* type : {"proc", "sysfs", "devtmpfs", "devpts", "cgroup2", "binfmt_misc", "nsfs"}) {
    EXPECT_TRUE(MountTable::IsPseudoType(type)) << type;
  }
  // autofs holds the mount points of shares mounted over it when reached.
  for (const char* type : {"ext4", "tmpfs", "vfat", "ntfs3", "fuseblk", "overlay", "autofs", "", "pro"}) {
    EXPECT_FALSE(MountTable::IsPseudoType(type)) << type;
  }
}

TEST(MountTable, MountPointIsAPathEqualToOne) {
  MountTable table = MountTable::FromMountInfo(kMountInfo);
  struct Case {
    const char* path;
    bool expected;
  } cases[] = {
      {"/", true},           {"", true},  // the root, also normalised
      {"/media/My Disk", true}, {"/media/My Disk/", true}, {"/media/My Disk/inner", true},
      {"/media", false},     {"/media/My Disk/x", false}, {"/media/My Disk//", false},
      {"/media/My", false},  {"proc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, table.IsMountPoint(c.path)) << c.path;
}

TEST(MountTable, SystemTableAlwaysHoldsTheRoot) {
  const MountTable& table = MountTable::System();
  EXPECT_EQ(1u, table.DrivePrefixLength("/"));
  EXPECT_GE(table.DrivePrefixLength("/usr/bin"), 1u);
  struct stat status;
  if (stat("/proc/self/mountinfo", &status) == 0) {
    EXPECT_TRUE(table.IsOnPseudoFileSystem("/proc/self"));
  }
}

// Mounts stacked at one point: the one mounted over the others decides, as
// mountinfo's ids tell whatever the order of its lines, and, without ids,
// the one added last. An automounted share lies over its autofs mount.
TEST(MountTable, TopMostMountAtAPointDecides) {
  const char* const texts[] = {
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "40 22 0:50 / /mnt/nas rw - autofs systemd-1 rw\n"
      "41 40 0:51 / /mnt/nas rw - proc proc rw\n"
      "42 41 0:52 / /mnt/nas rw - cifs //nas/music rw\n",
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "42 41 0:52 / /mnt/nas rw - cifs //nas/music rw\n"
      "41 40 0:51 / /mnt/nas rw - proc proc rw\n"
      "40 22 0:50 / /mnt/nas rw - autofs systemd-1 rw\n",
  };
  for (const char* text : texts) {
    MountTable table = MountTable::FromMountInfo(text);
    EXPECT_FALSE(table.IsOnPseudoFileSystem("/mnt/nas/music")) << text;
    EXPECT_TRUE(table.IsMountPoint("/mnt/nas")) << text;
    EXPECT_EQ(9u, table.DrivePrefixLength("/mnt/nas/RECYCLED")) << text;
  }
  MountTable added;
  added.Add("/", "ext4");
  added.Add("/mnt/x", "ext4");
  added.Add("/mnt/x", "proc");
  EXPECT_TRUE(added.IsOnPseudoFileSystem("/mnt/x/1"));
  added.Add("/mnt/x", "tmpfs");
  EXPECT_FALSE(added.IsOnPseudoFileSystem("/mnt/x/1"));
}

// A folder is judged by the device it is on (its st_dev), as mountinfo's
// major:minor gives it, so that a link into /proc is known wherever it lies.
TEST(MountTable, PseudoDeviceIsThatOfAPseudoMount) {
  MountTable table = MountTable::FromMountInfo(kMountInfo);
  EXPECT_TRUE(table.IsPseudoDevice(makedev(0, 5)));   // proc
  EXPECT_TRUE(table.IsPseudoDevice(makedev(0, 6)));   // sysfs
  EXPECT_FALSE(table.IsPseudoDevice(makedev(8, 1)));  // ext4
  EXPECT_FALSE(table.IsPseudoDevice(makedev(0, 40)));  // tmpfs
  EXPECT_FALSE(table.IsPseudoDevice(makedev(9, 9)));  // no mount of this table
}

// This system's /proc, reached by its own device.
TEST(MountTable, ThisSystemsProcIsOnAPseudoDevice) {
  struct stat status;
  if (stat("/proc/self", &status) != 0) GTEST_SKIP() << "no /proc here";
  EXPECT_TRUE(MountTable::System().IsPseudoDevice(status.st_dev));
  ASSERT_EQ(0, stat("/", &status));
  EXPECT_FALSE(MountTable::System().IsPseudoDevice(status.st_dev));
}

// The type that holds a path, the mount point itself included: what tells
// an SSHFS mount (FUSE by its statfs type alone) from a local FUSE disk.
TEST(MountTable, TypeHoldingIsThatOfTheMountOverThePath) {
  MountTable table = MountTable::FromMountInfo(kMountInfo);
  table.Add("/mnt/archive", "fuse.sshfs");
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/mnt/archive", "fuse.sshfs"},  {"/mnt/archive/state/history.sqlite", "fuse.sshfs"},
      {"/mnt/archived", "ext4"},       {"/media/My Disk/inner/x", "ntfs3"},
      {"/home/user", "ext4"},          {"relative", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.type, table.TypeHolding(c.path)) << c.path;
}
