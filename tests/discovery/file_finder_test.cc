#include "discovery/file_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/fake_file_system.h"
#include "common/scratch_folder.h"
#include "discovery/mask_match.h"
#include "platform/file_system.h"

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

TEST(FileFinder, FoldersThatCannotBeListedAreSkippedSilently) {
  FakeFileSystem disk;
  disk.AddFile("/m/locked/hidden.wv");
  disk.MakeUnlistable("/m/locked");
  disk.AddFile("/m/half/sub/kept.wv");
  disk.AddFile("/m/half/lost.wv");
  disk.FailListingsAfter("/m/half", 1);  // lists its subfolders, then fails for its files
  disk.AddFile("/m/top.wv");
  EXPECT_EQ(Search(disk, "/m"), (std::vector<std::string>{"/m/half/sub/kept.wv", "/m/top.wv"}));
  EXPECT_TRUE(Search(disk, "/nowhere").empty());
}

TEST(FileFinder, SystemFoldersAtADrivesTopAreNotSearchedWhereverTheRunStarts) {
  for (const char* currentFolder : {"/", "/media/win", "/home/ann"}) {
    SCOPED_TRACE(currentFolder);
    FakeFileSystem disk;
    disk.AddMount("/media/win", "vfat");
    disk.AddMount("/proc", "proc");
    disk.AddFile("/media/win/RECYCLED/deleted.wv");
    disk.AddFile("/media/win/System Volume Information/x.wv");
    disk.AddFile("/media/win/Music/recycled/kept.wv");  // deeper: an ordinary folder
    disk.AddFile("/media/win/a.wv");
    disk.AddFile("/proc/1/fake.wv");
    disk.SetCurrentFolder(currentFolder);
    EXPECT_EQ(Search(disk, "/media/win"),
              (std::vector<std::string>{"/media/win/Music/recycled/kept.wv", "/media/win/a.wv"}));
    EXPECT_EQ(Search(disk, ""), (std::vector<std::string>{"/media/win/Music/recycled/kept.wv",
                                                          "/media/win/a.wv"}));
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

TEST(FileFinder, AddedFilesAndSecondSearchesAppend) {
  FakeFileSystem disk;
  disk.AddFile("/m/a.wv");
  FileFinder finder(disk);
  finder.AddFile("/elsewhere/x.wv");
  finder.Search(SortOrder::ByPath, false, "/m", "*.wv");
  finder.Search(SortOrder::ByPath, false, "/m", "*.wv");
  EXPECT_EQ(Found(finder), (std::vector<std::string>{"/elsewhere/x.wv", "/m/a.wv", "/m/a.wv"}));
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

// On the real disk: a link back to a folder that is being searched is not
// entered again, and a link to another folder is entered like a folder.
TEST(FileFinder, LinkCyclesEndOnTheRealDisk) {
  ScratchFolder scratch;
  const std::string top = scratch.Path();
  ASSERT_EQ(system(("mkdir -p " + top + "/a/b " + top + "/other && touch " + top + "/a/b/x.wv " + top +
                    "/other/y.wv && ln -s .. " + top + "/a/b/up && ln -s ../other " + top + "/a/link")
                       .c_str()),
            0);
  FileFinder finder(SystemFileSystem());
  finder.Search(SortOrder::ByPath, false, top.c_str(), "*.wv");
  std::vector<std::string> found = Found(finder);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{top + "/a/b/x.wv", top + "/a/link/y.wv", top + "/other/y.wv"}));
}

}  // namespace
