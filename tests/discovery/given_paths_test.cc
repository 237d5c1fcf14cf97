#include "discovery/given_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Only a name that ends in ".wv", in any letter case, is a file to check.
TEST(GivenPaths, OnlyAWvNameIsAFileToCheck) {
  struct Case {
    const char* path;
    bool wavpack;
  } cases[] = {
      {"/music/01.wv", true},      {"/music/01.WV", true},        {"/music/01.Wv", true},
      {"/music/01.wvc", false},    {"/music/cover.jpg", false},   {"/music/01.wv.bak", false},
      {"/music/BadFiles.txt", false}, {"wv", false},              {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.wavpack, HasWavpackName(c.path)) << c.path;
}

// A correction file is checked with its .wv when that is in the run (its
// name plus "c", in any letter case), and passed over otherwise.
TEST(GivenPaths, ACorrectionFileBesideItsWvIsNotPassedOver) {
  const std::vector<const char*> listed = {"/music/01.wv", "/music/02.WV", "/other/03.wv"};
  struct Case {
    const char* path;
    bool passedOver;
  } cases[] = {
      {"/music/01.wvc", false}, {"/music/02.WVC", false}, {"/music/02.wvc", false},
      {"/music/03.wvc", true},  {"/music/01.wvcc", true}, {"/music/01.wvx", true},
      {"/music/cover.jpg", true},
  };
  for (const Case& c : cases) {
    const std::vector<Target> passed = FilesToPassOver({{c.path, c.path}}, listed);
    EXPECT_EQ(c.passedOver, passed.size() == 1) << c.path;
  }
}
