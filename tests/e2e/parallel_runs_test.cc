// One run uses one thread; a large archive is checked on every core by one
// instance per top-level folder. The README's recipe does so, each folder
// getting its own report, and instances started together never leave a
// half-written or mixed folder-menu entry.
#include <sys/stat.h>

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

// The README's command line, as it stands there, with the program's path.
TEST(ParallelRuns, TheReadmeRecipeChecksEachFolderOnItsOwn) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the recipe is a Linux shell's";
  ScratchFolder workshop;
  const std::string good = Fixture(workshop, "good.wv", StoredMd5::Correct);
  const std::string bad = Fixture(workshop, "bad.wv", StoredMd5::Wrong);
  RunSandbox sandbox;
  const std::string music = sandbox.Files();
  for (int album = 0; album < kInstances; ++album) {
    const std::string folder = music + "/Album " + std::to_string(album);
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    WriteWholeFile(folder + "/01 good.wv", good);
    if (album % 2 == 1) WriteWholeFile(folder + "/02 bad.wv", bad);
  }

  ProgramRun run = sandbox.RunSettings({});
  run.arguments = {"-c",
                   "find \"$1\" -mindepth 1 -maxdepth 1 -type d -print0 | xargs -0 -P \"$(nproc)\" -n 1 \"$2\"",
                   "sh", music, ProgramUnderTest().command.back()};
  const ProgramResult result = RunCommand({"sh"}, run);
  EXPECT_EQ(0, result.exitStatus) << result.err;
  EXPECT_FALSE(result.timedOut) << "an instance waited for a key";

  for (int album = 0; album < kInstances; ++album) {
    SCOPED_TRACE(album);
    const std::string folder = music + "/Album " + std::to_string(album);
    EXPECT_NE(result.out.find(" Locating all .wv files below '" + folder + "': "), std::string::npos);
    std::vector<std::string> expected = {"01 good.wv"};
    if (album % 2 == 1) {
      expected = {"01 good.wv", "02 bad.wv", "BadFiles.txt"};
      const std::string report = ReadWholeFile(folder + "/BadFiles.txt");
      EXPECT_EQ(0u, report.find(folder + "/02 bad.wv\r\n")) << report;
      EXPECT_EQ(std::string::npos, report.find("Album " + std::to_string(album ^ 1))) << "another folder's file";
    }
    EXPECT_EQ(expected, ScratchFolder::NamesIn(folder));
  }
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
