#include "platform/reachable_path.h"

#include <limits.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/deep_folder.h"
#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "gtest/gtest.h"

namespace {

// Whatever the path gives when opened by name; empty when it cannot be opened.
std::string ReadByName(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The current folder's path from the root, as "../" steps from here.
std::string StepsUpToTheRoot() {
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return "";
  std::string steps;
  for (const char* at = here; *at != '\0'; ++at) {
    if (*at == '/' && at[1] != '\0') steps += "../";
  }
  return steps;
}

class ReachablePathTest : public testing::Test {
 protected:
  ScratchFolder scratch;
};

TEST_F(ReachablePathTest, AShortPathIsUsedAsItStands) {
  const std::string paths[] = {"", "-name.wv", "music/a.wv", "/no/such/folder/a.wv", scratch.Path() + "/a.wv"};
  for (const std::string& path : paths) {
    EXPECT_EQ(path, ReachablePath(path.c_str()).Text());
  }
}

// The file and a companion named by the same path plus "c" (as the library
// names a correction file) both open by the text, while the object lives.
TEST_F(ReachablePathTest, AFileBeyondPathMaxOpensByNameThroughItsFolder) {
  DeepFolder deep(scratch.Path(), 40, 120);
  WriteWholeFile(scratch.Path() + "/staged", "the file");
  WriteWholeFile(scratch.Path() + "/stagedc", "its companion");
  deep.MoveIn(scratch.Path() + "/staged", "a.wv");
  deep.MoveIn(scratch.Path() + "/stagedc", "a.wvc");

  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"absolute", deep.Path() + "/a.wv"},
      {"relative", StepsUpToTheRoot() + deep.Path().substr(1) + "/a.wv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.path.size(), static_cast<size_t>(PATH_MAX));
    std::string text;
    {
      const ReachablePath reachable(c.path.c_str());
      text = reachable.Text();
      EXPECT_LT(text.size(), static_cast<size_t>(PATH_MAX));
      EXPECT_EQ("the file", ReadByName(text));
      EXPECT_EQ("its companion", ReadByName(text + "c"));
    }
    EXPECT_EQ("", ReadByName(text)) << "the folder is still held open";
  }
}

// Nothing to reach: the path stays as given, and opening it fails as before.
TEST_F(ReachablePathTest, AnUnreachableLongPathStaysAsGiven) {
  std::string missingFolders = scratch.Path();
  for (int level = 0; level < 40; ++level) missingFolders += "/" + std::string(120, 'm');
  const std::string nameTooLong = scratch.Path() + "/" + std::string(PATH_MAX, 'n') + "/a.wv";
  for (const std::string& path : {missingFolders + "/a.wv", nameTooLong}) {
    EXPECT_EQ(path, ReachablePath(path.c_str()).Text());
  }
}

}  // namespace
