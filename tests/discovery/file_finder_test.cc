#include "discovery/file_finder.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/fake_file_system.h"
#include "common/scratch_folder.h"
#include "discovery/mask_match.h"
#include "platform/file_system.h"
#include "platform/path_style.h"

namespace {

std::vector<std::string> Found(const FileFinder& finder) {
  std::vector<std::string> paths;
  for (int i = 0; i < finder.Count(); ++i) paths.push_back(finder.PathAt(i));
  return paths;
}

std::vector<std::string> Search(FakeFileSystem& disk, const char* folder, SortOrder order = SortOrder::ByPath) {
  FileFinder finder(disk);
  finder.Search(order, false, folder, "*.wv");
  return Found(finder);
}

TEST(FileFinder, SubfoldersFirstThenEachFoldersFilesSorted) {
  FakeFileSystem disk;
  disk.AddFile("/T/b.wv");
  disk.AddFolder("/T/sub1");  // listed before sub2
  disk.AddFolder("/T/sub2");
  disk.AddFile("/T/A.WV");
  disk.AddFile("/T/notes.txt");
  disk.AddFile("/T/x.wvc");
  disk.AddFile("/T/sub1/d.wv");
  disk.AddFile("/T/sub1/deep/e.wv");
  disk.AddFile("/T/sub2/c.wv");
  EXPECT_EQ(Search(disk, "/T"), (std::vector<std::string>{"/T/sub1/deep/e.wv", "/T/sub1/d.wv", "/T/sub2/c.wv",
                                                           "/T/A.WV", "/T/b.wv"}));
}

TEST(FileFinder, NamesSortByFoldedBytesNotByNumber) {
  FakeFileSystem disk;
  for (const char* name : {"track2.wv", "\xc3\xa9t\xc3\xa9.wv", "aab.wv", "B.wv", "a_b.wv", "track10.wv", "a.wv"})
    disk.AddFile((std::string("/m/") + name).c_str());
  EXPECT_EQ(Search(disk, "/m"),
            (std::vector<std::string>{"/m/a.wv", "/m/a_b.wv", "/m/aab.wv", "/m/B.wv", "/m/track10.wv",
                                      "/m/track2.wv", "/m/\xc3\xa9t\xc3\xa9.wv"}));
}

TEST(FileFinder, FolderNamedLikeAFileIsSearchedNotListed) {
  FakeFileSystem disk;
  disk.AddFile("/m/disc.wv/album.wv");
  disk.AddFile("/m/z.wv");
  EXPECT_EQ(Search(disk, "/m"), (std::vector<std::string>{"/m/disc.wv/album.wv", "/m/z.wv"}));
}

std::vector<std::string> Unreadable(const FileFinder& finder) {
  std::vector<std::string> folders;
  for (const UnreadableFolder& folder : finder.UnreadableFolders())
    folders.push_back(folder.path + " (" + folder.message + ")");
  return folders;
}

// A folder that cannot be opened, or whose reading fails part way, is
// remembered with the system's message in the order met; a listing that
// failed part way keeps what it gave. The rest of the tree is searched.
TEST(FileFinder, FoldersThatCannotBeReadAreRememberedInTheOrderMet) {
  FakeFileSystem disk;
  disk.AddFile("/m/locked/hidden.wv");
  disk.MakeUnlistable("/m/locked");
  disk.AddFile("/m/dying/sub/kept.wv");
  disk.AddFolder("/m/dying/sub/worse");
  disk.AddFile("/m/dying/lost.wv");
  disk.BreakListingAfter("/m/dying", 1);  // gives "sub", then fails
  disk.BreakListingAfter("/m/dying/sub/worse", 0, "Stale file handle");
  disk.AddFile("/m/top.wv");
  FileFinder finder(disk);
  EXPECT_TRUE(finder.Search(SortOrder::ByPath, false, "/m", "*.wv"));
  EXPECT_EQ(Found(finder), (std::vector<std::string>{"/m/dying/sub/kept.wv", "/m/top.wv"}));
  EXPECT_EQ(Unreadable(finder),
            (std::vector<std::string>{"/m/locked (Permission denied)", "/m/dying (Input/output error)",
                                      "/m/dying/sub/worse (Stale file handle)"}));
}

// Not failures: a target that is not there (as a folder gone since its
// parent was listed), system folders skipped by rule, and pseudo file
// systems. The target itself is remembered when it cannot be listed.
TEST(FileFinder, OnlyRealFailuresAreRemembered) {
  FakeFileSystem disk;
  disk.AddMount("/m", "vfat");
  disk.AddMount("/m/proc", "proc");
  disk.AddFile("/m/proc/1/x.wv");
  disk.MakeUnlistable("/m/RECYCLED");
  disk.AddFile("/m/a.wv");
  FileFinder finder(disk);
  EXPECT_FALSE(finder.Search(SortOrder::ByPath, false, "/nowhere", "*.wv"));
  EXPECT_TRUE(finder.Search(SortOrder::ByPath, false, "/m", "*.wv"));
  EXPECT_EQ(Found(finder), std::vector<std::string>{"/m/a.wv"});
  EXPECT_TRUE(finder.UnreadableFolders().empty());
  disk.MakeUnlistable("/m", "Input/output error");
  EXPECT_FALSE(finder.Search(SortOrder::ByPath, false, "/m", "*.wv"));
  EXPECT_EQ(Unreadable(finder), std::vector<std::string>{"/m (Input/output error)"});
}

// Far deeper than descriptors or a stack allow when every level keeps a
// listing or a frame: files at several depths, each folder's files after
// its subfolders' and before those of the folder above.
TEST(FileFinder, DeepTreeKeepsItsOrder) {
  const int kLevels = 2000;
  FakeFileSystem disk;
  std::string folder = "/d";
  std::vector<std::string> expected;
  for (int level = 0; level < kLevels; ++level) {
    folder += "/level";
    if (level % 500 == 0) {
      disk.AddFile((folder + "/b.wv").c_str());
      disk.AddFile((folder + "/a.wv").c_str());
      expected.insert(expected.begin(), {folder + "/a.wv", folder + "/b.wv"});
    }
  }
  disk.AddFile((folder + "/deepest.wv").c_str());
  expected.insert(expected.begin(), folder + "/deepest.wv");
  EXPECT_EQ(Search(disk, "/d"), expected);
}

TEST(FileFinder, SystemFoldersAtADrivesTopAreNotSearchedWhereverTheRunStarts) {
  for (const char* currentFolder : {"/", "/media/win", "/home/ann"}) {
    SCOPED_TRACE(currentFolder);
    FakeFileSystem disk;
    disk.AddMount("/media/win", "vfat");
    disk.AddMount("/proc", "proc");
    disk.AddFile("/media/win/RECYCLED/deleted.wv");
    disk.AddFile("/media/win/System Volume Information/x.wv");
    disk.AddFile("/media/win/$RECYCLE.BIN/S-1-5/deleted.wv");
    if (kUnixFoldersAtDriveTop) {
      disk.AddFile("/media/win/lost+found/#1234.wv");
      disk.AddFile("/media/win/.Trash-1000/files/deleted.wv");
      disk.AddFile("/media/win/.Trash/1000/files/deleted.wv");
      disk.AddFile("/home/ann/.local/share/Trash/files/deleted.wv");
      disk.SetUserTrashFolder("/home/ann/.local/share/Trash");
    }
    disk.AddFile("/media/win/Music/recycled/kept.wv");  // deeper: an ordinary folder
    disk.AddFile("/media/win/a.wv");
    disk.AddFile("/proc/1/fake.wv");
    disk.SetCurrentFolder(currentFolder);
    EXPECT_EQ(Search(disk, "/media/win"),
              (std::vector<std::string>{"/media/win/Music/recycled/kept.wv", "/media/win/a.wv"}));
    EXPECT_EQ(Search(disk, ""), (std::vector<std::string>{"/media/win/Music/recycled/kept.wv",
                                                          "/media/win/a.wv"}));
    EXPECT_TRUE(Search(disk, "/home/ann/.local/share/Trash").empty());
  }
}

TEST(FileFinder, OrdersAndUpperCase) {
  FakeFileSystem disk;
  disk.AddFile("/m/b.x.wv");
  disk.AddFile("/m/a.WV");
  disk.AddFile("/m/c.wv");
  EXPECT_EQ(Search(disk, "/m", SortOrder::Unsorted),
            (std::vector<std::string>{"/m/b.x.wv", "/m/a.WV", "/m/c.wv"}));
  EXPECT_EQ(Search(disk, "/m", SortOrder::ByExtension),
            (std::vector<std::string>{"/m/a.WV", "/m/b.x.wv", "/m/c.wv"}));
  FileFinder finder(disk);
  finder.Search(SortOrder::ByPath, true, "/m", "*.wv");
  EXPECT_EQ(Found(finder), (std::vector<std::string>{"/M/A.WV", "/M/B.X.WV", "/M/C.WV"}));
}

// A second search appends; a folder given again, or one inside a folder
// searched before, is passed over and named.
TEST(FileFinder, AddedFilesAndSecondSearchesAppend) {
  FakeFileSystem disk;
  disk.AddFile("/m/a.wv");
  disk.AddFile("/m/sub/b.wv");
  disk.AddFile("/n/c.wv");
  FileFinder finder(disk);
  finder.AddFile("/elsewhere/x.wv");
  finder.Search(SortOrder::ByPath, false, "/m", "*.wv");
  finder.Search(SortOrder::ByPath, false, "/n", "*.wv");
  finder.Search(SortOrder::ByPath, false, "/m", "*.wv");
  finder.Search(SortOrder::ByPath, false, "/m/sub", "*.wv");
  EXPECT_EQ(Found(finder), (std::vector<std::string>{"/elsewhere/x.wv", "/m/sub/b.wv", "/m/a.wv", "/n/c.wv"}));
  EXPECT_EQ(finder.RepeatedFolders(), (std::vector<std::string>{"/m", "/m/sub"}));
  EXPECT_EQ(finder.PathAt(finder.Count()), nullptr);
  EXPECT_EQ(finder.PathAt(-1), nullptr);
}

TEST(MatchesMask, WholeNameWithWildcardsIgnoringCase) {
  struct { const char* name; const char* mask; bool matches; } cases[] = {
      {"a.wv", "*.wv", true},       {"A.WV", "*.wv", true},     {".wv", "*.wv", true},
      {"a.wvc", "*.wv", false},     {"a.wv.txt", "*.wv", false}, {"a.wv.wv", "*.wv", true},
      {"ab.wv", "a?.wv", true},     {"a.wv", "a?.wv", false},   {"", "*", true},
      {"abc", "a*b*c", true},       {"abcb", "a*b", true},      {"abcd", "a*b", false},
      {"x", "", false},             {"\xc3\xa9.WV", "*.wv", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

// What the found paths lead to, sorted; the scratch folder itself may lie
// behind a link.
std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  const std::string text = real != nullptr ? real : path;
  free(real);
  return text;
}

std::vector<std::string> RealPaths(const FileFinder& finder) {
  std::vector<std::string> paths;
  for (const std::string& path : Found(finder)) paths.push_back(RealPath(path));
  std::sort(paths.begin(), paths.end());
  return paths;
}

// On the real disk: a link back to a folder that is being searched is not
// entered again, a link to another folder is entered like a folder, and a
// second link to it is not; each folder passed over is remembered.
TEST(FileFinder, LinkCyclesEndOnTheRealDisk) {
  ScratchFolder scratch;
  const std::string top = scratch.Path() + "/top";
  const std::string other = scratch.Path() + "/other";
  ASSERT_EQ(system(("mkdir -p " + top + "/a/b " + other + " && touch " + top + "/a/b/x.wv " + other +
                    "/y.wv && ln -s .. " + top + "/a/b/up && ln -s " + other + " " + top + "/a/link && ln -s " +
                    other + " " + top + "/link")
                       .c_str()),
            0);
  FileFinder finder(SystemFileSystem());
  finder.Search(SortOrder::ByPath, false, top.c_str(), "*.wv");
  EXPECT_EQ(RealPaths(finder), (std::vector<std::string>{RealPath(other) + "/y.wv", RealPath(top) + "/a/b/x.wv"}))
      << "other is read once, by the way met first";
  std::vector<std::string> repeated = finder.RepeatedFolders();
  std::sort(repeated.begin(), repeated.end());
  ASSERT_EQ(2u, repeated.size());
  EXPECT_EQ(top + "/a/b/up", repeated[0]);
  EXPECT_TRUE(repeated[1] == top + "/a/link" || repeated[1] == top + "/link") << repeated[1];
  EXPECT_TRUE(finder.UnreadableFolders().empty());
}

// A folder reached without a link is searched whatever its identity, unless
// it is a folder being descended, as a folder bind-mounted below itself is:
// that loop is named once and ends.
TEST(FileFinder, AFolderBindMountedBelowItselfIsALoop) {
  if (geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
  ScratchFolder scratch;
  const std::string top = scratch.Path() + "/top";
  ASSERT_EQ(system(("mkdir -p " + top + "/inner/again && touch " + top + "/x.wv " + top + "/inner/y.wv").c_str()), 0);
  const std::string again = top + "/inner/again";
  if (mount(top.c_str(), again.c_str(), nullptr, MS_BIND, nullptr) != 0) GTEST_SKIP() << "cannot bind-mount";
  FileFinder finder(SystemFileSystem());
  finder.Search(SortOrder::ByPath, false, top.c_str(), "*.wv");
  umount2(again.c_str(), MNT_DETACH);
  EXPECT_EQ(Found(finder), (std::vector<std::string>{top + "/inner/y.wv", top + "/x.wv"}));
  EXPECT_EQ(finder.RepeatedFolders(), std::vector<std::string>{again});
}

// Every shape of link and mount that leads to one folder more than once:
// each real file is found once, whichever way the search meets first, and
// every later way is named once (whichever the listing gives first: the
// names only make both orders likely). A link to itself is a dangling link.
TEST(FileFinder, EachFolderOnceWhateverTheWay) {
  struct Shape {
    const char* name;
    const char* commands;  // run in the top folder
    size_t files;
    size_t repeats;
    bool bindMount;  // the bind mount of the top below itself, by the test
  } shapes[] = {
      {"a link named before its target", "mkdir z-album && touch z-album/x.wv && ln -s z-album a-link", 1, 1, false},
      {"a link named after its target", "mkdir a-album && touch a-album/x.wv && ln -s a-album z-link", 1, 1, false},
      {"link into a subfolder", "mkdir -p a/deep b && touch a/deep/x.wv a/y.wv && ln -s ../a b/toa", 2, 1, false},
      {"link to a subfolder of its target",
       "mkdir -p a/deep b && touch a/deep/x.wv a/y.wv && ln -s ../a/deep b/todeep", 2, 1, false},
      {"a farm of links",
       "for i in 1 2 3 4 5 6 7 8; do mkdir album$i && touch album$i/x.wv && ln -s album$i l$i; done", 8, 8, false},
      {"a loop to itself beside an album",
       "mkdir music && touch music/a.wv && ln -s cover.jpg music/cover.jpg && ln -s self.wv music/self.wv", 2, 0, false},
      // top/sub/y.wv, and top/x.wv through the mount, once each.
      {"a bind mount of an ancestor", "mkdir -p sub/inner && touch x.wv sub/y.wv", 2, 1, true},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    if (shape.bindMount && geteuid() != 0) continue;  // a bind mount needs root
    ScratchFolder scratch;
    const std::string top = scratch.Path() + "/top";
    ASSERT_EQ(0, mkdir(top.c_str(), 0755));
    ASSERT_EQ(0, system(("cd '" + top + "' && " + shape.commands).c_str()));
    const std::string inner = top + "/sub/inner";
    if (shape.bindMount && mount(top.c_str(), inner.c_str(), nullptr, MS_BIND, nullptr) != 0) continue;
    FileFinder finder(SystemFileSystem());
    // The search starts below the bind mount's source: the mount leads back
    // up to the top and down to the folder being searched.
    finder.Search(SortOrder::ByPath, false, (shape.bindMount ? top + "/sub" : top).c_str(), "*.wv");
    if (shape.bindMount) umount2(inner.c_str(), MNT_DETACH);
    std::vector<std::string> real = RealPaths(finder);
    EXPECT_EQ(real.size(), static_cast<size_t>(finder.Count()));
    real.erase(std::unique(real.begin(), real.end()), real.end());
    EXPECT_EQ(real.size(), static_cast<size_t>(finder.Count())) << "a file found twice";
    EXPECT_EQ(shape.files, real.size());
    EXPECT_EQ(shape.repeats, finder.RepeatedFolders().size());
    EXPECT_TRUE(finder.UnreadableFolders().empty());
  }
}

// Two links per level to the next folder, 16 levels: 65,536 ways to the one
// file at the bottom, which is found once. A link to /proc is judged by the
// file system it leads to, and not followed.
TEST(FileFinder, EachFolderIsReadOnceAndLinksIntoProcAreNotFollowed) {
  ScratchFolder scratch;
  const std::string top = scratch.Path();
  for (int level = 0; level < 16; ++level) {
    const std::string here = top + "/l" + std::to_string(level);
    const std::string next = "../l" + std::to_string(level + 1);
    ASSERT_EQ(0, mkdir(here.c_str(), 0755));
    ASSERT_EQ(0, symlink(next.c_str(), (here + "/x").c_str()));
    ASSERT_EQ(0, symlink(next.c_str(), (here + "/y").c_str()));
  }
  ASSERT_EQ(0, mkdir((top + "/l16").c_str(), 0755));
  ASSERT_EQ(0, system(("touch " + top + "/l16/bottom.wv").c_str()));
  ASSERT_EQ(0, symlink("/proc", (top + "/l16/proc").c_str()));
  FileFinder finder(SystemFileSystem());
  finder.Search(SortOrder::ByPath, false, (top + "/l0").c_str(), "*");  // any file of /proc would show
  EXPECT_EQ(RealPaths(finder), std::vector<std::string>{RealPath(top) + "/l16/bottom.wv"});
  EXPECT_TRUE(finder.UnreadableFolders().empty());
}

}  // namespace

// A link to a folder that holds the search's top (the root, the home, the
// top's parent) would make the search run over the whole machine: it is
// passed over and named. A link to the top itself is a folder already
// searched; links to folders beside or below the top are followed as any.
// The top is reached as given and through a link of its own, whose
// parent by name differs from its parent on the disk.
TEST(FileFinder, ALinkToAFolderHoldingTheTopIsPassedOver) {
  struct Shape {
    const char* name;
    const char* link;       // made in top/sub as "link", relative to the scratch folder unless absolute
    bool viaTopLink;        // the search is given scratch/alias, a link to scratch/real/top
    size_t files;           // found
    size_t above;           // links passed over as leading above the top
    size_t repeats;
  } shapes[] = {
      {"a link to the root", "/", false, 1, 1, 0},
      {"a link to the top's parent", "real", false, 1, 1, 0},
      {"a link to the scratch folder, two above", ".", false, 1, 1, 0},
      {"a link to the top itself", "real/top", false, 1, 0, 1},
      {"a link to a folder beside the top", "real/beside", false, 2, 0, 0},
      {"a link to a folder below the top", "real/top/deep", false, 1, 0, 1},
      {"a link to the top's parent on the disk", "real", true, 1, 1, 0},
      {"a link to the parent of the top's link", ".", true, 1, 1, 0},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    ScratchFolder scratch;
    const std::string base = scratch.Path();
    ASSERT_EQ(0, system(("cd '" + base + "' && mkdir -p real/top/sub real/top/deep real/beside && touch " +
                         "real/top/deep/x.wv real/beside/y.wv && ln -s real/top alias")
                            .c_str()));
    const std::string target = shape.link[0] == '/' ? shape.link : base + "/" + shape.link;
    ASSERT_EQ(0, symlink(target.c_str(), (base + "/real/top/sub/link").c_str()));
    const std::string top = shape.viaTopLink ? base + "/alias" : base + "/real/top";
    FileFinder finder(SystemFileSystem());
    finder.Search(SortOrder::ByPath, false, top.c_str(), "*.wv");
    EXPECT_EQ(shape.files, static_cast<size_t>(finder.Count())) << testing::PrintToString(Found(finder));
    EXPECT_EQ(shape.repeats, finder.RepeatedFolders().size()) << testing::PrintToString(finder.RepeatedFolders());
    ASSERT_EQ(shape.above, finder.LinksAboveTop().size());
    if (shape.above == 1) {
      EXPECT_EQ(top + "/sub/link", finder.LinksAboveTop()[0]);
    }
  }
}

// Each search has its own top: a link that leads above the first one's is
// searched as the top of a second.
TEST(FileFinder, EachSearchJudgesLinksByItsOwnTop) {
  ScratchFolder scratch;
  const std::string base = scratch.Path();
  ASSERT_EQ(0, system(("cd '" + base + "' && mkdir -p music/a music/b && touch music/a/x.wv music/b/y.wv && " +
                       "ln -s .. music/a/up")
                          .c_str()));
  FileFinder finder(SystemFileSystem());
  finder.Search(SortOrder::ByPath, false, (base + "/music/a").c_str(), "*.wv");
  finder.Search(SortOrder::ByPath, false, (base + "/music/b").c_str(), "*.wv");
  EXPECT_EQ(Found(finder), (std::vector<std::string>{base + "/music/a/x.wv", base + "/music/b/y.wv"}));
  EXPECT_EQ(finder.LinksAboveTop(), std::vector<std::string>{base + "/music/a/up"});
  EXPECT_TRUE(finder.RepeatedFolders().empty());
}
