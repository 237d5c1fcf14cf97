#include "common/scratch_folder.h"
#include "discovery/path_checks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/fake_file_system.h"
#include "platform/path_style.h"

// ---- NormalizePath ----------------------------------------------------------

struct NormalizeCase {
  const char* input;
  const char* expected;
};

static std::string Normalized(const char* input, const char* removed, const char* separators) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s", input);
  NormalizePathWith(buffer, removed, separators);
  return buffer;
}

TEST(NormalizePath, OnLinuxDropsOnlyOneTrailingSlash) {
  if (kPathSeparator != '/') GTEST_SKIP() << "Linux rule";
  const NormalizeCase cases[] = {
      {"/media/music/", "/media/music"},
      {"/media/music", "/media/music"},
      {"music//", "music/"},
      {"/", ""},  // the root, which the empty text stands for
      {"", ""},
      // Every one of these is legal in a Linux name and stays.
      {"What's Going On?", "What's Going On?"},
      {"a\"b*c<d>e|f\ng\rh", "a\"b*c<d>e|f\ng\rh"},
      {"folder\\", "folder\\"},  // a backslash is a name character here
      {"/m\xC3\xBCsik/", "/m\xC3\xBCsik"},
  };
  for (const NormalizeCase& c : cases) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s", c.input);
    NormalizePath(buffer);
    EXPECT_STREQ(c.expected, buffer) << "input: " << c.input;
  }
}

TEST(NormalizePath, WindowsRuleRemovesCharactersNotInNamesThenOneSeparator) {
  const char* const windowsRemoved = "\n\r\"*<>?|";
  const char* const windowsSeparators = "\\/";
  const NormalizeCase cases[] = {
      {"C:\\", "C:"},
      {"D:\\music\\", "D:\\music"},
      {"D:/music/", "D:/music"},
      {"D:\\music\\\\", "D:\\music\\"},
      {"D:\\music\"", "D:\\music"},
      // Shell quoting of "D:\music\" leaves a quote after the backslash:
      // the quote goes first, then the separator it hid.
      {"D:\\music\\\"", "D:\\music"},
      {"C:\\a*b?.wv", "C:\\ab.wv"},
      {"C:\\<a>|b", "C:\\ab"},
      {"C:\\a\nb\rc\r\n", "C:\\abc"},
      {"\\", ""},
      {"/", ""},
      {"", ""},
      {"\"\"", ""},
      {"C:\\m\xE9tal\xFF\\", "C:\\m\xE9tal\xFF"},  // bytes from 128 up stay
  };
  for (const NormalizeCase& c : cases) {
    EXPECT_EQ(c.expected, Normalized(c.input, windowsRemoved, windowsSeparators)) << "input: " << c.input;
  }
}

// "\\?\" and "\\.\" stay as they are: the '?' is part of the form, not a
// wildcard, and the cleaning applies after them. So do the two separators
// that open a network path: "\\" is no share, not the current drive's "\".
TEST(NormalizePath, WindowsRuleKeepsANamespaceOrNetworkPrefix) {
  const NormalizeCase cases[] = {
      {"\\\\?\\E:\\sub", "\\\\?\\E:\\sub"},
      {"\\\\?\\E:\\sub\\", "\\\\?\\E:\\sub"},
      {"\\\\?\\E:\\", "\\\\?\\E:"},
      {"\\\\.\\E:\\a?b*\"", "\\\\.\\E:\\ab"},
      {"\\\\?\\UNC\\srv\\share\\", "\\\\?\\UNC\\srv\\share"},
      {"\\\\?\\", "\\\\?\\"},            // the prefix alone: nothing after it to clean
      {"\\\\srv\\share?", "\\\\srv\\share"},  // no prefix: a share is cleaned as ever
      {"C:\\a?\\", "C:\\a"},
      {"?\\\\?\\", "\\\\"},                   // only at the start
      {"\\\\", "\\\\"},
      {"//", "//"},
      {"\\\\\\", "\\\\"},
      {"\\\\srv\\", "\\\\srv"},
      {"\\\\\"", "\\\\"},
  };
  for (const NormalizeCase& c : cases) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s", c.input);
    NormalizePathWith(buffer, "\n\r\"*<>?|", "\\/", /*keepNamespacePrefix=*/true);
    EXPECT_STREQ(c.expected, buffer) << "input: " << c.input;
  }
}

TEST(NormalizePath, EmptyTextLooksAtNothingBeforeItsStart) {
  char buffer[] = {'/', '\\', '\0'};
  NormalizePathWith(buffer + 2, "\n\r\"*<>?|", "\\/");
  EXPECT_EQ('/', buffer[0]);
  EXPECT_EQ('\\', buffer[1]);
  NormalizePath(buffer + 2);
  EXPECT_EQ('\\', buffer[1]);
}

// ---- FileExists ---------------------------------------------------------------

class RealFolderTest : public testing::Test {
 protected:
  std::string At(const char* name) const { return root + "/" + name; }
  void MakeFile(const char* name) {
    FILE* file = std::fopen(At(name).c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fclose(file);
  }
  ScratchFolder scratch;
  const std::string root = scratch.Path();
};

TEST_F(RealFolderTest, FileExistsTellsFilesFromFoldersAndNothing) {
  MakeFile("song.wv");
  ASSERT_EQ(0, mkdir(At("album").c_str(), 0755));
  ASSERT_EQ(0, symlink(At("song.wv").c_str(), At("link-to-file").c_str()));
  ASSERT_EQ(0, symlink(At("album").c_str(), At("link-to-folder").c_str()));
  ASSERT_EQ(0, symlink(At("gone").c_str(), At("dangling").c_str()));
  FileSystem& fileSystem = SystemFileSystem();

  EXPECT_TRUE(FileExists(fileSystem, At("song.wv").c_str()));
  EXPECT_TRUE(FileExists(fileSystem, At("link-to-file").c_str()));  // a link to a file is a file
  EXPECT_FALSE(FileExists(fileSystem, At("album").c_str()));
  EXPECT_FALSE(FileExists(fileSystem, At("link-to-folder").c_str()));
  EXPECT_FALSE(FileExists(fileSystem, At("dangling").c_str()));
  EXPECT_FALSE(FileExists(fileSystem, At("missing.wv").c_str()));
  EXPECT_FALSE(FileExists(fileSystem, At("song.wv/inside").c_str()));
  EXPECT_FALSE(FileExists(fileSystem, ""));  // the root, a folder
  EXPECT_FALSE(FileExists(fileSystem, nullptr));
}

TEST(FileExists, OnTheFakeResolvesRelativePathsAgainstTheCurrentFolder) {
  FakeFileSystem fileSystem;
  fileSystem.AddFile("/music/a.wv");
  fileSystem.AddFolder("/music/album.wv");
  fileSystem.SetCurrentFolder("/music");

  EXPECT_TRUE(FileExists(fileSystem, "/music/a.wv"));
  EXPECT_TRUE(FileExists(fileSystem, "a.wv"));
  EXPECT_TRUE(FileExists(fileSystem, "../music/./a.wv"));
  EXPECT_FALSE(FileExists(fileSystem, "album.wv"));
  EXPECT_FALSE(FileExists(fileSystem, "b.wv"));
}

// ---- FirstPathComponent ---------------------------------------------------------

TEST(FirstPathComponent, StartsAfterTheMountPointThatHoldsThePath) {
  FakeFileSystem fileSystem;
  fileSystem.AddMount("/media/win");
  struct Case {
    const char* path;
    const char* component;  // nullptr: none
  } cases[] = {
      {"/media/win/Music/a.wv", "Music"},
      {"/media/win/Music", "Music"},
      {"/media/win", nullptr},   // the drive root itself
      {"/media/win/", nullptr},
      {"/media/winter/x", "media"},  // not the mount: a prefix only on a component boundary counts
      {"/Music/a.wv", "Music"},
      {"/", nullptr},
      {"", nullptr},
      {"//server/RECYCLER", nullptr},  // starts with a separator after the prefix
      {"relative/x", "relative"},
  };
  for (const Case& c : cases) {
    std::string component = "untouched";
    bool found = FirstPathComponent(fileSystem, c.path, &component);
    if (c.component == nullptr) {
      EXPECT_FALSE(found) << c.path << " gave " << component;
    } else {
      EXPECT_TRUE(found) << c.path;
      EXPECT_EQ(c.component, component) << c.path;
    }
  }
  std::string component;
  EXPECT_FALSE(FirstPathComponent(fileSystem, nullptr, &component));
}

TEST(FirstPathComponent, IsTakenWholeHoweverLong) {
  FakeFileSystem fileSystem;
  const std::string name(5000, 'a');
  std::string component;
  EXPECT_TRUE(FirstPathComponent(fileSystem, ("/" + name + "/b").c_str(), &component));
  EXPECT_EQ(name, component);
}

// ---- System folders ---------------------------------------------------------------

class SystemFolderTest : public testing::Test {
 protected:
  SystemFolderTest() {
    fileSystem.AddMount("/media/win", "ntfs3");
    fileSystem.AddMount("/proc", "proc");
  }
  FakeFileSystem fileSystem;
};

TEST_F(SystemFolderTest, RecycleBinIsTheFirstFolderBelowTheMountPoint) {
  struct Case {
    const char* path;
    bool expected;
  } cases[] = {
      {"/media/win/RECYCLED", true},
      {"/media/win/recycler/S-1-5-21-1", true},
      {"/media/win/Recycled", true},
      {"/media/win/ReCyClEr/", true},
      {"/RECYCLED", true},  // the root mount's own recycle bin
      {"/media/win/Music/RECYCLED", false},
      {"/media/RECYCLED", false},  // /media lies on the root mount
      {"/media/win", false},
      {"/", false},
      {"", false},
      {"/media/win/$Recycle.Bin", true},  // the recycle bin's name since Vista
      {"/media/win/$RECYCLE.BIN/S-1-5-21-1", true},
      {"/media/win/Music/$Recycle.Bin", false},
      {"/media/win/RECYCLE", false},
      {"/media/win/RECYCLEDX", false},
      {"/media/win/Music/../RECYCLED", true},  // resolved before the test
      {"/media/win/RECYCLED/../Music", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, IsRecycleBinPath(fileSystem, c.path)) << c.path;
  EXPECT_FALSE(IsRecycleBinPath(fileSystem, nullptr));
}

// The folders a Linux file system keeps at its top for itself; only there,
// only on the platform whose drives keep them, and in their own letter case.
TEST_F(SystemFolderTest, UnixDriveFoldersAreTheFirstFolderBelowTheMountPoint) {
  struct Case {
    const char* path;
    bool expected;
  } cases[] = {
      {"/media/win/lost+found", true},
      {"/lost+found/#12345", true},
      {"/media/win/.Trash", true},
      {"/media/win/.Trash/1000/files", true},
      {"/media/win/.Trash-1000", true},
      {"/media/win/.Trash-0/info", true},
      {"/media/win/.Trash-", false},
      {"/media/win/.Trash-ann", false},
      {"/media/win/.Trash-1000x", false},
      {"/media/win/.trash", false},
      {"/media/win/Lost+Found", false},
      {"/media/win/Music/lost+found", false},
      {"/media/win/Music/.Trash-1000", false},
      {"/media/lost+found", false},  // /media lies on the root mount
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected && kUnixFoldersAtDriveTop, IsSystemPath(fileSystem, c.path)) << c.path;
}

// The user's own trash, wherever it lies, and everything in it; not a
// folder that only begins with its name, and nothing where there is none.
TEST_F(SystemFolderTest, UserTrashIsASystemFolderWhereverItLies) {
  fileSystem.SetUserTrashFolder("/home/ann/.local/share/Trash/");
  for (const char* path : {"/home/ann/.local/share/Trash", "/home/ann/.local/share/Trash/files/x",
                           "/home/ann/.local/share/../share/Trash"}) {
    EXPECT_TRUE(IsSystemPath(fileSystem, path)) << path;
  }
  for (const char* path : {"/home/ann/.local/share/Trash2", "/home/ann/.local/share", "/home/bob/.local/share/Trash"})
    EXPECT_FALSE(IsSystemPath(fileSystem, path)) << path;
  fileSystem.SetCurrentFolder("/home/ann/.local/share");
  EXPECT_TRUE(IsSystemPath(fileSystem, "Trash"));
  fileSystem.SetUserTrashFolder(nullptr);
  EXPECT_FALSE(IsSystemPath(fileSystem, "/home/ann/.local/share/Trash"));
}

TEST_F(SystemFolderTest, RelativePathIsResolvedAgainstTheCurrentFolder) {
  fileSystem.SetCurrentFolder("/media/win");
  EXPECT_TRUE(IsRecycleBinPath(fileSystem, "RECYCLED"));
  EXPECT_TRUE(IsVolumeInfoPath(fileSystem, "System Volume Information/x"));
  fileSystem.SetCurrentFolder("/media/win/Music");
  EXPECT_FALSE(IsRecycleBinPath(fileSystem, "RECYCLED"));
  EXPECT_TRUE(IsRecycleBinPath(fileSystem, "../RECYCLED"));
  fileSystem.SetCurrentFolder("/");
  EXPECT_TRUE(IsRecycleBinPath(fileSystem, "RECYCLED"));
}

TEST_F(SystemFolderTest, VolumeInfoIsTheFirstFolderBelowTheMountPoint) {
  EXPECT_TRUE(IsVolumeInfoPath(fileSystem, "/media/win/System Volume Information"));
  EXPECT_TRUE(IsVolumeInfoPath(fileSystem, "/media/win/system volume information/x"));
  EXPECT_FALSE(IsVolumeInfoPath(fileSystem, "/media/win/System Volume"));
  EXPECT_FALSE(IsVolumeInfoPath(fileSystem, "/media/win/Music/System Volume Information"));
  EXPECT_FALSE(IsVolumeInfoPath(fileSystem, "/media/win/RECYCLED"));
  EXPECT_FALSE(IsRecycleBinPath(fileSystem, "/media/win/System Volume Information"));
}

// However long the path, or its absolute form, the whole of it is tested:
// longer than PATH_MAX here.
TEST_F(SystemFolderTest, PathsLongerThanAPathBufferAreTestedWhole) {
  const size_t kLongerThanAPathBuffer = 4096;
  std::string path = "/media/win/RECYCLED/" + std::string(kLongerThanAPathBuffer, 'a');
  EXPECT_TRUE(IsRecycleBinPath(fileSystem, path.c_str()));
  // A short relative path below a long current folder.
  fileSystem.SetCurrentFolder(("/media/win/RECYCLED/" + std::string(kLongerThanAPathBuffer - 30, 'b')).c_str());
  EXPECT_TRUE(IsRecycleBinPath(fileSystem, "x"));
  EXPECT_TRUE(IsRecycleBinPath(fileSystem, "x/0123456789"));
  fileSystem.SetCurrentFolder(nullptr);  // a relative path that cannot be made absolute
  EXPECT_FALSE(IsRecycleBinPath(fileSystem, "x"));
}

// Windows's folders are system folders only on a drive Windows writes; on a
// Linux file system they are albums like any other. Linux's own stay.
TEST_F(SystemFolderTest, WindowsFoldersAreSystemFoldersOnlyOnWindowsDrives) {
  for (const char* type : {"vfat", "exfat", "ntfs", "fuseblk", "ext4", "xfs", "btrfs", "tmpfs"}) {
    SCOPED_TRACE(type);
    fileSystem.AddMount("/mnt/d", type);
    const bool windowsDrive = std::string(type) == "vfat" || std::string(type) == "exfat" ||
                              std::string(type) == "ntfs" || std::string(type) == "fuseblk";
    for (const char* path : {"/mnt/d/Recycler", "/mnt/d/RECYCLED/x", "/mnt/d/$Recycle.Bin",
                             "/mnt/d/System Volume Information"})
      EXPECT_EQ(windowsDrive, IsSystemPath(fileSystem, path)) << path;
    EXPECT_EQ(kUnixFoldersAtDriveTop, IsSystemPath(fileSystem, "/mnt/d/lost+found"));
  }
  EXPECT_TRUE(IsSystemPath(fileSystem, "/media/win/Recycler"));  // ntfs3
}

TEST_F(SystemFolderTest, PseudoFileSystemsAreSystemFolders) {
  EXPECT_TRUE(IsSystemPath(fileSystem, "/proc"));
  EXPECT_TRUE(IsSystemPath(fileSystem, "/proc/1/fd"));
  EXPECT_FALSE(IsSystemPath(fileSystem, "/processed"));
  EXPECT_FALSE(IsSystemPath(fileSystem, "/media/win/Music"));
  EXPECT_FALSE(IsSystemPath(fileSystem, "/"));
  fileSystem.SetCurrentFolder("/");
  EXPECT_TRUE(IsSystemPath(fileSystem, "proc/self"));
}

TEST(SystemPath, ProcIsAPseudoFileSystemOnThisSystem) {
  struct stat status;
  if (stat("/proc/self/mountinfo", &status) != 0) GTEST_SKIP() << "no /proc here";
  EXPECT_TRUE(IsSystemPath(SystemFileSystem(), "/proc"));
  EXPECT_TRUE(IsSystemPath(SystemFileSystem(), "/proc/self"));
  EXPECT_FALSE(IsSystemPath(SystemFileSystem(), "/"));
}
