// Instances of the program started together (a script's, a user's in
// several terminals) never leave a half-written or mixed folder-menu entry.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

const int kInstances = 4;

std::string Fixture(const ScratchFolder& workshop, const char* name, StoredMd5 md5) {
  FixtureShape shape;
  shape.frames = 4410;
  shape.md5 = md5;
  return ReadWholeFile(WriteWavpackFixture(workshop.Path() + "/" + name, shape).path);
}

// Starts the program on each folder at once, each in its own thread, and
// waits for all of them.
std::vector<ProgramResult> RunTogether(const RunSandbox& sandbox, const std::vector<std::string>& folders) {
  std::vector<ProgramResult> results(folders.size());
  std::vector<std::thread> runs;
  for (size_t i = 0; i < folders.size(); ++i)
    runs.emplace_back([&, i] { results[i] = sandbox.Run({PathForProgram(folders[i])}); });
  for (std::thread& run : runs) run.join();
  return results;
}

// Each instance writes the menu entry when it finds it missing or different:
// through a temporary name in the same folder, renamed over the entry, so
// that a file manager (or the next instance) never reads half a file.
TEST(ParallelRuns, InstancesStartedTogetherLeaveOneWholeMenuEntry) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the registry value is one write; the entry file is Linux's";
  ScratchFolder workshop;
  const std::string good = Fixture(workshop, "good.wv", StoredMd5::Correct);
  RunSandbox sandbox;
  std::vector<std::string> folders;
  for (int i = 0; i < kInstances; ++i) {
    folders.push_back(sandbox.Files() + "/Album " + std::to_string(i));
    ASSERT_EQ(0, mkdir(folders.back().c_str(), 0755));
    WriteWholeFile(folders.back() + "/01.wv", good);
  }
  const std::string menus = sandbox.Home() + "/.local/share/kio/servicemenus";
  const std::string entry = menus + "/sonaudit.desktop";
  ASSERT_EQ(0, sandbox.Run({folders[0]}).exitStatus);
  const std::string whole = ReadWholeFile(entry);
  ASSERT_NE(std::string::npos, whole.find("Exec="));

  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    // Every instance finds the entry missing, or another program's.
    if (round % 2 == 0) {
      unlink(entry.c_str());
    } else {
      WriteWholeFile(entry, "[Desktop Entry]\nType=Service\n");
    }
    for (const ProgramResult& result : RunTogether(sandbox, folders)) EXPECT_EQ(0, result.exitStatus) << result.err;
    EXPECT_EQ(whole, ReadWholeFile(entry));
    EXPECT_EQ(std::vector<std::string>{"sonaudit.desktop"}, ScratchFolder::NamesIn(menus)) << "a temporary file left";
  }
}

}  // namespace
