#include "common/deep_folder.h"
#include "common/scratch_folder.h"
#include "platform/file_system.h"

#include <fcntl.h>
#include <limits.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/absolute_path.h"

class PosixFileSystemTest : public testing::Test {
 protected:
  std::string At(const char* name) const { return root + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Put(const std::string& path, const char* text) { std::ofstream(path, std::ios::binary) << text; }

  FileSystem& fileSystem = SystemFileSystem();
  ScratchFolder scratch;
  const std::string root = scratch.Path();
};

// ---- Full path --------------------------------------------------------------------

TEST(AbsolutePathAsText, ResolvesDotsAndSlashesAsText) {
  struct Case {
    const char* currentFolder;
    const char* path;
    const char* expected;
  } cases[] = {
      {"/home/u", "a", "/home/u/a"},
      {"/home/u", "./a/./b/", "/home/u/a/b"},
      {"/home/u", "../x", "/home/x"},
      {"/home/u", "a/../..", "/home"},
      {"/home/u", "../../../..", "/"},  // ".." at the root stays at the root
      {"/home/u", "...", "/home/u/..."},  // three dots are a name
      {"/home/u", ".hidden/..x", "/home/u/.hidden/..x"},
      {"/home/u", "/a//b///c/", "/a/b/c"},
      {"/home/u", "/a/b/../../c", "/c"},
      {"/home/u", "/..", "/"},
      {"/home/u", "/", "/"},
      {"/home/u", "", "/"},  // the empty text is the root
      {"/", "a", "/a"},
      {"/", ".", "/"},
      {"/home/u/", "a", "/home/u/a"},
  };
  for (const Case& c : cases) {
    std::string absolute;
    ASSERT_TRUE(AbsolutePathAsText(c.currentFolder, c.path, &absolute)) << c.path;
    EXPECT_EQ(c.expected, absolute) << c.currentFolder << " + " << c.path;
  }
}

TEST(AbsolutePathAsText, HoldsResultsOfAnyLengthWhole) {
  const std::string name(250, 'n');
  std::string folder;
  for (int i = 0; i < 40; ++i) folder += "/" + name;  // 10,040 bytes, far past PATH_MAX
  std::string absolute;
  ASSERT_TRUE(AbsolutePathAsText(folder.c_str(), "x/../y", &absolute));
  EXPECT_EQ(folder + "/y", absolute);
  EXPECT_FALSE(AbsolutePathAsText(nullptr, "relative", &absolute));
  EXPECT_TRUE(AbsolutePathAsText(nullptr, "/absolute", &absolute));
}

// The target's absolute form folds a ".." only after a folder that is no
// link: after a link it leads above the link's target, after a missing name
// the path names nothing, and folding either would name another folder.
TEST_F(PosixFileSystemTest, AbsoluteTargetKeepsTheDotDotsFoldingWouldChange) {
  ASSERT_EQ(0, mkdir(At("album").c_str(), 0755));
  ASSERT_EQ(0, mkdir(At("album/cd1").c_str(), 0755));
  ASSERT_EQ(0, mkdir(At("far").c_str(), 0755));
  ASSERT_EQ(0, mkdir(At("far/away").c_str(), 0755));
  ASSERT_EQ(0, symlink(At("far/away").c_str(), At("album/link").c_str()));
  struct Case {
    const char* path;  // below the scratch folder
    const char* expected;
  } cases[] = {
      {"album/./cd1//", "/album/cd1"},
      {"album/cd1/..", "/album"},
      {"album/cd1/../../album", "/album"},
      {"album/link/..", "/album/link/.."},        // the folder "far", as the system reads it
      {"album/link/../away", "/album/link/../away"},
      {"album/link/../away/..", "/album/link/.."},  // "away" past the link is a plain folder
      {"album/gone/../cd1", "/album/gone/../cd1"},  // names nothing, and still names nothing
  };
  for (const Case& c : cases) {
    std::string absolute;
    ASSERT_TRUE(fileSystem.AbsoluteTarget(At(c.path).c_str(), &absolute)) << c.path;
    EXPECT_EQ(root + c.expected, absolute) << c.path;
  }
}

TEST_F(PosixFileSystemTest, FullPathResolvesRelativePathsAgainstTheCurrentFolder) {
  char currentFolder[4096];
  ASSERT_NE(nullptr, getcwd(currentFolder, sizeof currentFolder));
  std::string absolute;
  ASSERT_TRUE(fileSystem.FullPath("x/../y", &absolute));
  EXPECT_EQ(std::string(std::strcmp(currentFolder, "/") == 0 ? "" : currentFolder) + "/y", absolute);
}

TEST_F(PosixFileSystemTest, FullPathFollowsNoLinks) {
  ASSERT_EQ(0, mkdir(At("deep").c_str(), 0755));
  ASSERT_EQ(0, mkdir(At("deep/er").c_str(), 0755));
  ASSERT_EQ(0, symlink(At("deep/er").c_str(), At("link").c_str()));
  std::string absolute;
  ASSERT_TRUE(fileSystem.FullPath((root + "/link/..").c_str(), &absolute));
  EXPECT_EQ(root, absolute);  // not .../deep, where the link leads
}

// ---- Lookups ----------------------------------------------------------------------

TEST_F(PosixFileSystemTest, EmptyPathIsTheRootFolder) {
  bool isFolder = false;
  EXPECT_TRUE(fileSystem.ReadAttributes("", &isFolder));
  EXPECT_TRUE(isFolder);
  EXPECT_EQ(EntryKind::Folder, fileSystem.LookupEntry(""));
  EXPECT_EQ(1u, fileSystem.DrivePrefixLength("/"));
  EXPECT_EQ(0u, fileSystem.DrivePrefixLength(""));
}

TEST_F(PosixFileSystemTest, DriveRootIsAMountPoint) {
  EXPECT_TRUE(fileSystem.IsDriveRoot(""));
  EXPECT_TRUE(fileSystem.IsDriveRoot("/"));
  ASSERT_EQ(0, mkdir(At("plain").c_str(), 0755));
  EXPECT_FALSE(fileSystem.IsDriveRoot(At("plain").c_str()));
  struct stat status;
  if (stat("/proc/self/mountinfo", &status) == 0) {
    EXPECT_TRUE(fileSystem.IsDriveRoot("/proc"));
    EXPECT_TRUE(fileSystem.IsDriveRoot("/proc/self/.."));  // resolved as text first
  }
}

TEST_F(PosixFileSystemTest, LookupFollowsLinks) {
  Put(At("file"), "x");
  ASSERT_EQ(0, symlink(At("file").c_str(), At("to-file").c_str()));
  ASSERT_EQ(0, symlink(root.c_str(), At("to-folder").c_str()));
  ASSERT_EQ(0, symlink(At("nothing").c_str(), At("dangling").c_str()));
  EXPECT_EQ(EntryKind::File, fileSystem.LookupEntry(At("to-file").c_str()));
  EXPECT_EQ(EntryKind::Folder, fileSystem.LookupEntry(At("to-folder").c_str()));
  EXPECT_EQ(EntryKind::Missing, fileSystem.LookupEntry(At("dangling").c_str()));
  bool isFolder = true;
  EXPECT_TRUE(fileSystem.ReadAttributes(At("to-file").c_str(), &isFolder));
  EXPECT_FALSE(isFolder);
  EXPECT_FALSE(fileSystem.ReadAttributes(At("dangling").c_str(), &isFolder));
}

TEST_F(PosixFileSystemTest, CurrentFolderIsHadWhole) {
  char expected[4096];
  ASSERT_NE(nullptr, getcwd(expected, sizeof expected));
  std::string folder;
  ASSERT_TRUE(fileSystem.CurrentFolder(&folder));
  EXPECT_EQ(expected, folder);
}

TEST(PosixTempFolder, ComesFromTmpdirWithoutTrailingSlashElseTmp) {
  const char* saved = getenv("TMPDIR");
  std::string savedValue = saved != nullptr ? saved : "";
  struct Case {
    const char* tmpdir;  // nullptr: unset
    const char* expected;
  } cases[] = {
      {"/var/scratch", "/var/scratch"}, {"/var/scratch///", "/var/scratch"}, {"", "/tmp"},
      {nullptr, "/tmp"},                {"/", ""},  // the root, normalised
  };
  for (const Case& c : cases) {
    if (c.tmpdir != nullptr) {
      setenv("TMPDIR", c.tmpdir, 1);
    } else {
      unsetenv("TMPDIR");
    }
    std::string folder;
    EXPECT_TRUE(SystemFileSystem().TempFolder(&folder));
    EXPECT_EQ(c.expected, folder) << (c.tmpdir ? c.tmpdir : "(unset)");
  }
  // However long: a folder cut short would be another folder.
  const std::string deep = "/" + std::string(5000, 't');
  setenv("TMPDIR", (deep + "/").c_str(), 1);
  std::string folder;
  EXPECT_TRUE(SystemFileSystem().TempFolder(&folder));
  EXPECT_EQ(deep, folder);
  if (saved != nullptr) {
    setenv("TMPDIR", savedValue.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

// ---- Listing and the user's trash ---------------------------------------------------

// A listing that cannot be opened says why in the system's words; a folder
// that is not there (gone, or a file now at its name) is no failure and has
// no message. Paths beyond PATH_MAX are listed whole.
TEST_F(PosixFileSystemTest, OpenListingGivesTheSystemsMessage) {
  Put(At("file.wv"), "x");
  struct Case {
    std::string folder;
    std::string message;
  } cases[] = {
      {At("absent"), ""},
      {At("file.wv"), ""},
      {At(std::string(NAME_MAX + 1, 'n').c_str()), strerror(ENAMETOOLONG)},
  };
  for (const Case& c : cases) {
    std::string failure = "stale";
    EXPECT_EQ(nullptr, fileSystem.OpenListing(c.folder.c_str(), &failure)) << c.folder;
    EXPECT_EQ(c.message, failure) << c.folder;
  }
  const DeepFolder deep(root, 600, 8);
  deep.Write("deep.wv", "x");
  std::string failure;
  std::unique_ptr<FolderListing> listing = fileSystem.OpenListing(deep.Path().c_str(), &failure);
  ASSERT_NE(nullptr, listing) << failure;
  std::vector<std::string> names;
  FolderEntry entry;
  while (listing->Next(&entry)) names.push_back(entry.name);
  EXPECT_EQ("", listing->Failure());
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "deep.wv"));
  EXPECT_FALSE(listing->OnPseudoFileSystem());
  struct stat status;
  if (stat("/proc/self", &status) != 0) return;
  listing = fileSystem.OpenListing("/proc", &failure);
  ASSERT_NE(nullptr, listing);
  EXPECT_TRUE(listing->OnPseudoFileSystem());
}

// The freedesktop rule: $XDG_DATA_HOME/Trash when that is an absolute path,
// else ~/.local/share/Trash; without either, none.
TEST(PosixUserTrash, FollowsTheFreedesktopRule) {
  const char* const names[] = {"XDG_DATA_HOME", "HOME"};
  std::vector<std::pair<bool, std::string>> saved;
  for (const char* name : names) saved.push_back({getenv(name) != nullptr, getenv(name) ? getenv(name) : ""});
  struct Case {
    const char* dataHome;  // nullptr: unset
    const char* home;
    const char* expected;  // nullptr: none
  } cases[] = {
      {"/data/ann/", "/home/ann", "/data/ann/Trash"},
      {nullptr, "/home/ann", "/home/ann/.local/share/Trash"},
      {"", "/home/ann/", "/home/ann/.local/share/Trash"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/Trash"},
      {nullptr, nullptr, nullptr},
      {"relative", "also/relative", nullptr},
  };
  for (const Case& c : cases) {
    const char* values[] = {c.dataHome, c.home};
    for (int i = 0; i < 2; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
    std::string folder;
    EXPECT_EQ(c.expected != nullptr, SystemFileSystem().UserTrashFolder(&folder)) << (c.dataHome ? c.dataHome : "-");
    if (c.expected != nullptr) {
      EXPECT_EQ(c.expected, folder);
    }
  }
  for (int i = 0; i < 2; ++i) saved[i].first ? setenv(names[i], saved[i].second.c_str(), 1) : unsetenv(names[i]);
}

// ---- Writing ----------------------------------------------------------------------

TEST_F(PosixFileSystemTest, WritesCommitsAndClosesAFileEmptyingAnOldOne) {
  Put(At("report.txt"), "old contents that are longer");
  std::unique_ptr<WritableFile> file = fileSystem.OpenForWriting(At("report.txt").c_str(), false);
  ASSERT_NE(nullptr, file);
  EXPECT_TRUE(file->Write("line\r\n", 6));
  EXPECT_TRUE(file->Commit());
  EXPECT_EQ("line\r\n", Read(At("report.txt")));
  std::string large(1 << 20, 'z');
  EXPECT_TRUE(file->Write(large.data(), large.size()));
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(6 + large.size(), Read(At("report.txt")).size());
  EXPECT_FALSE(file->Write("x", 1));  // closed
  EXPECT_FALSE(file->Close());
}

TEST_F(PosixFileSystemTest, OpenForWritingNeverFollowsALink) {
  Put(At("victim"), "keep me");
  ASSERT_EQ(0, symlink(At("victim").c_str(), At("planted").c_str()));
  ASSERT_EQ(0, symlink(At("would-be-created").c_str(), At("dangling").c_str()));
  for (bool exclusive : {false, true}) {
    EXPECT_EQ(nullptr, fileSystem.OpenForWriting(At("planted").c_str(), exclusive));
    EXPECT_EQ(nullptr, fileSystem.OpenForWriting(At("dangling").c_str(), exclusive));
  }
  EXPECT_EQ("keep me", Read(At("victim")));
  EXPECT_EQ(EntryKind::Missing, fileSystem.LookupEntry(At("would-be-created").c_str()));
}

TEST_F(PosixFileSystemTest, ExclusiveOpenFailsOnAnyExistingName) {
  Put(At("taken"), "keep me");
  ASSERT_EQ(0, mkdir(At("folder").c_str(), 0755));
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting(At("taken").c_str(), true));
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting(At("folder").c_str(), true));
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting(At("folder").c_str(), false));
  EXPECT_EQ("keep me", Read(At("taken")));
  std::unique_ptr<WritableFile> file = fileSystem.OpenForWriting(At("free").c_str(), true);
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(EntryKind::File, fileSystem.LookupEntry(At("free").c_str()));
}

TEST_F(PosixFileSystemTest, OpenForWritingRefusesAFifoWithoutWaitingForAReader) {
  ASSERT_EQ(0, mkfifo(At("pipe").c_str(), 0644));
  // A plain O_WRONLY open would block here until something read the pipe.
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting(At("pipe").c_str(), false));
  // And with a reader present it is still no place for the text.
  int reader = open(At("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting(At("pipe").c_str(), false));
  close(reader);
}

TEST_F(PosixFileSystemTest, OpenForWritingFailsInAMissingFolder) {
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting(At("no-such-folder/BadFiles.txt").c_str(), false));
}

// Removing the report removes the file the run made and nothing else: not a
// file that took its name since, nor a link planted there.
TEST_F(PosixFileSystemTest, RemoveDeletesOnlyTheFileItCreated) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> meanwhile;
    bool removed;
  } cases[] = {
      {"untouched", [](const std::string&) {}, true},
      {"replaced by another file",
       [](const std::string& path) {
         unlink(path.c_str());
         Put(path, "someone else's");
       },
       false},
      {"replaced by a link",
       [this](const std::string& path) {
         unlink(path.c_str());
         Put(At("victim"), "someone else's");
         ASSERT_EQ(0, symlink(At("victim").c_str(), path.c_str()));
       },
       false},
      {"gone already", [](const std::string& path) { unlink(path.c_str()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = At("report.txt");
    std::unique_ptr<WritableFile> file = fileSystem.OpenForWriting(path.c_str(), true);
    ASSERT_NE(nullptr, file);
    EXPECT_TRUE(file->Close());
    c.meanwhile(path);
    EXPECT_EQ(c.removed, file->Remove());
    // What took the name is still there, and so is what a link leads to.
    if (!c.removed && fileSystem.NameInUse(path.c_str())) {
      EXPECT_EQ("someone else's", Read(path));
    }
    unlink(path.c_str());
    unlink(At("victim").c_str());
  }
}

// Paths past PATH_MAX are looked up, created and removed through their
// folder, never cut to a shorter path that names something else.
TEST_F(PosixFileSystemTest, PathsBeyondPathMaxAreReachedWhole) {
  DeepFolder deep(root, 20, 250);
  ASSERT_GT(deep.Path().size(), static_cast<size_t>(PATH_MAX));
  const std::string report = deep.Path() + "/BadFiles.txt";
  EXPECT_EQ(EntryKind::Folder, fileSystem.LookupEntry(deep.Path().c_str()));
  bool isFolder = false;
  EXPECT_TRUE(fileSystem.ReadAttributes(deep.Path().c_str(), &isFolder));
  EXPECT_TRUE(isFolder);
  EXPECT_EQ(EntryKind::Missing, fileSystem.LookupEntry(report.c_str()));
  EXPECT_FALSE(fileSystem.NameInUse(report.c_str()));

  std::unique_ptr<WritableFile> file = fileSystem.OpenForWriting(report.c_str(), true);
  ASSERT_NE(nullptr, file);
  EXPECT_TRUE(file->Write("entry\r\n", 7));
  EXPECT_TRUE(file->Commit());
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(EntryKind::File, fileSystem.LookupEntry(report.c_str()));
  EXPECT_TRUE(fileSystem.NameInUse(report.c_str()));
  EXPECT_FALSE(fileSystem.IsLink(report.c_str()));
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting(report.c_str(), true));  // taken now
  EXPECT_EQ("entry\r\n", deep.Read("BadFiles.txt"));

  EXPECT_TRUE(file->Remove());
  EXPECT_EQ(EntryKind::Missing, fileSystem.LookupEntry(report.c_str()));
  // Nothing was made at any shorter form of the path.
  EXPECT_EQ(EntryKind::Missing, fileSystem.LookupEntry(report.substr(0, PATH_MAX - 1).c_str()));
}

// ---- Reading ------------------------------------------------------------------

namespace {

// Everything a file opened for reading yields from its start, in reads of
// an awkward size.
std::string ReadAll(ReadableFile& file) {
  std::string all;
  char buffer[1000];
  size_t count = 0;
  std::string message;
  while (file.Read(buffer, sizeof buffer, &count, &message) && count != 0) all.append(buffer, count);
  EXPECT_EQ("", message);
  return all;
}

}  // namespace

TEST_F(PosixFileSystemTest, ReadsAFileAndSeeksInIt) {
  Put(At("a.wv"), "0123456789");
  std::string message;
  std::unique_ptr<ReadableFile> file = fileSystem.OpenForReading(At("a.wv").c_str(), &message);
  ASSERT_NE(nullptr, file) << message;
  EXPECT_EQ(10u, file->Size());
  char bytes[16];
  size_t count = 0;
  ASSERT_TRUE(file->Read(bytes, 4, &count, &message));
  EXPECT_EQ("0123", std::string(bytes, count));
  ASSERT_TRUE(file->Seek(8));
  ASSERT_TRUE(file->Read(bytes, sizeof bytes, &count, &message));
  EXPECT_EQ("89", std::string(bytes, count));  // fewer only at the end
  ASSERT_TRUE(file->Read(bytes, sizeof bytes, &count, &message));
  EXPECT_EQ(0u, count);
  ASSERT_TRUE(file->Seek(0));
  EXPECT_EQ("0123456789", ReadAll(*file));
}

// Only a regular file is opened, and nothing at the name makes the open wait:
// a FIFO without a writer, a link to one, a folder. A name the system cannot
// open gets its message.
TEST_F(PosixFileSystemTest, OpenForReadingTakesOnlyRegularFilesAndNeverWaits) {
  ASSERT_EQ(0, mkfifo(At("pipe.wv").c_str(), 0644));
  ASSERT_EQ(0, symlink("pipe.wv", At("link.wv").c_str()));
  ASSERT_EQ(0, mkdir(At("folder.wv").c_str(), 0755));
  Put(At("target.wv"), "audio");
  ASSERT_EQ(0, symlink("target.wv", At("good-link.wv").c_str()));
  struct Case {
    const char* name;
    const char* message;  // empty: opens
  } cases[] = {
      {"pipe.wv", kNotRegularFile},     {"link.wv", kNotRegularFile},
      {"folder.wv", kNotRegularFile},   {"missing.wv", "No such file or directory"},
      {"good-link.wv", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    std::unique_ptr<ReadableFile> file = fileSystem.OpenForReading(At(c.name).c_str(), &message);
    EXPECT_EQ(c.message[0] == '\0', file != nullptr);
    EXPECT_EQ(c.message, message);
  }
}

// A relative name that begins with "-" is a name like any other.
TEST_F(PosixFileSystemTest, OpenForReadingTakesANameBeginningWithADash) {
  Put(At("-rf.wv"), "dash");
  char previous[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
  ASSERT_EQ(0, chdir(root.c_str()));
  std::string message;
  std::unique_ptr<ReadableFile> file = fileSystem.OpenForReading("-rf.wv", &message);
  ASSERT_EQ(0, chdir(previous));
  ASSERT_NE(nullptr, file) << message;
  EXPECT_EQ("dash", ReadAll(*file));
}

// Files whose paths are one short of PATH_MAX, exactly PATH_MAX, one beyond
// and far beyond, side by side in one folder: each opens whole as itself.
TEST_F(PosixFileSystemTest, OpenForReadingReachesPathsAroundPathMaxWhole) {
  const size_t folderLength = PATH_MAX - 100;
  std::vector<std::string> names;
  size_t length = root.size();
  while (folderLength - length > 250 + 1) {
    names.push_back(std::string(200, 'd'));
    length += 201;
  }
  names.push_back(std::string(folderLength - length - 1, 'e'));
  DeepFolder deep(root, names);
  ASSERT_EQ(folderLength, deep.Path().size());
  const size_t pathLengths[] = {PATH_MAX - 1, PATH_MAX, PATH_MAX + 1, PATH_MAX + 150};
  for (size_t pathLength : pathLengths)
    deep.Write(std::string(pathLength - folderLength - 1, 'f'), std::to_string(pathLength));
  for (size_t pathLength : pathLengths) {
    SCOPED_TRACE(pathLength);
    const std::string path = deep.Path() + "/" + std::string(pathLength - folderLength - 1, 'f');
    ASSERT_EQ(pathLength, path.size());
    std::string message;
    std::unique_ptr<ReadableFile> file = fileSystem.OpenForReading(path.c_str(), &message);
    ASSERT_NE(nullptr, file) << message;
    EXPECT_EQ(std::to_string(pathLength), ReadAll(*file));
  }
  // A missing file that deep gets the system's message, not some other file.
  std::string message;
  EXPECT_EQ(nullptr, fileSystem.OpenForReading((deep.Path() + "/" + std::string(200, 'g')).c_str(), &message));
  EXPECT_EQ("No such file or directory", message);
}
