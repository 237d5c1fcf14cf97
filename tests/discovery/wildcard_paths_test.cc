/*
 * Tests the search for a pattern in a path's last part or anywhere in it, then the expansion of a
 * pattern into matching paths on a fake disk.
 */
#include "discovery/wildcard_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fake_file_system.h"

namespace {

TEST(Wildcards, OnlyTheLastPartCanHoldAPattern) {
  EXPECT_TRUE(HasWildcard("/album/*.wv"));
  EXPECT_TRUE(HasWildcard("0?.wv"));
  EXPECT_FALSE(HasWildcard("/al*um/01.wv"));
  EXPECT_FALSE(HasWildcard("/album/"));
  EXPECT_FALSE(HasWildcard(""));
  EXPECT_TRUE(HoldsWildcard("/al*um/01.wv"));
  EXPECT_TRUE(HoldsWildcard("/album/*.wv/"));
  EXPECT_FALSE(HoldsWildcard("/album/01.wv"));
}

// Files and folders alike, "." and ".." never, sorted by name ignoring
// case, each path as typed up to its last part; nothing for no match.
TEST(Wildcards, APatternStandsForTheNamesItMatches) {
  FakeFileSystem disk;
  // Added ahead of "01 a.wv", so insertion order can't pass for sorting; "*.wv" must match its
  // upper-case ending.
  disk.AddFile("/album/02 b.WV");
  disk.AddFile("/album/01 a.wv");
  // Fits "0?*" but not "*.wv": a pattern must cover the name to its end.
  disk.AddFile("/album/01 a.wvc");
  disk.AddFolder("/album/03 c.wv");
  disk.AddFile("/album/cover.jpg");
  // The relative patterns below start from here.
  disk.SetCurrentFolder("/album");
  struct Case {
    const char* pattern;
    std::vector<std::string> paths;
  } cases[] = {
      {"/album/*.wv", {"/album/01 a.wv", "/album/02 b.WV", "/album/03 c.wv"}},
      {"/album//0?*", {"/album//01 a.wv", "/album//01 a.wvc", "/album//02 b.WV", "/album//03 c.wv"}},
      {"*.jpg", {"cover.jpg"}},
      {"../album/*.jpg", {"../album/cover.jpg"}},
      {"/album/*.flac", {}},
      {"/gone/*.wv", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandWildcards(disk, c.pattern), c.paths) << c.pattern;
  }
}

}  // namespace
