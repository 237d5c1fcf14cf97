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

// Starts the program with the same settings several times at once, each in
// its own thread, and waits for all of them.
std::vector<ProgramResult> RunTogether(const ProgramRun& settings) {
  std::vector<ProgramResult> results(kInstances);
  std::vector<std::thread> runs;
  for (int i = 0; i < kInstances; ++i) runs.emplace_back([&, i] { results[i] = RunProgram(settings); });
  for (std::thread& run : runs) run.join();
  return results;
}

// Each instance writes the menu entry when it finds it missing or different:
// through a temporary name in the same folder, renamed over the entry, so
// that a file manager (or the next instance) never reads half a file. Here
// the instances are --add-menu's (a run nobody sat at writes no entry), with
// Dolphin installed.
TEST(ParallelRuns, InstancesStartedTogetherLeaveOneWholeMenuEntry) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the registry value is one write; the entry file is Linux's";
  RunSandbox sandbox;
  const std::string bin = sandbox.Root() + "/file-managers";
  ASSERT_EQ(0, mkdir(bin.c_str(), 0755));
  WriteWholeFile(bin + "/dolphin", "#!/bin/sh\n");
  chmod((bin + "/dolphin").c_str(), 0755);
  ProgramRun settings = sandbox.RunSettings({"--add-menu"});
  settings.environment.push_back("PATH=" + bin);
  const std::string menus = sandbox.Home() + "/.local/share/kio/servicemenus";
  const std::string entry = menus + "/sonaudit.desktop";
  ASSERT_EQ(0, RunProgram(settings).exitStatus);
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
    for (const ProgramResult& result : RunTogether(settings)) EXPECT_EQ(0, result.exitStatus) << result.out;
    EXPECT_EQ(whole, ReadWholeFile(entry));
    EXPECT_EQ(std::vector<std::string>{"sonaudit.desktop"}, ScratchFolder::NamesIn(menus)) << "a temporary file left";
  }
}

}  // namespace
