// One run uses one thread; a large archive is checked on every core by one
// instance per top-level folder. The README's recipe does so, each folder
// getting its own report, and instances started together never leave a
// half-written or mixed folder-menu entry.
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

// The command lines of the README's section that begins with this heading:
// its first indented block, joined again, without the indent.
std::string ReadmeRecipe(const std::string& heading) {
  const std::string source = __FILE__;  // .../tests/e2e/parallel_runs_test.cc
  const std::string readme = source.substr(0, source.rfind("/tests/")) + "/README.md";
  const std::string text = ReadWholeFile(readme);
  size_t at = text.find("\n## " + heading + "\n");
  if (at == std::string::npos) return "";
  at = text.find("\n    ", at);
  std::string command;
  while (at != std::string::npos && text.compare(at, 5, "\n    ") == 0) {
    const size_t end = text.find('\n', at + 1);
    command += text.substr(at + 5, end - at - 5) + "\n";
    at = end;
  }
  return command;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The README's recipe, as it stands there, run on a desktop (DISPLAY and
// WAYLAND_DISPLAY set) with `sonaudit` found on the PATH and the archive's
// path in place of /music. No instance waits for a key or opens an editor
// window, though a desktop is there: each names its report instead.
TEST(ParallelRuns, TheReadmeRecipeChecksEachFolderOnItsOwn) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the recipe is a Linux shell's";
  std::string recipe = ReadmeRecipe("Large archives on every core");
  ASSERT_NE(std::string::npos, recipe.find(" sonaudit\n")) << "README.md's recipe:\n" << recipe;
  const size_t music = recipe.find("/music");
  ASSERT_NE(std::string::npos, music) << recipe;

  ScratchFolder workshop;
  const std::string good = Fixture(workshop, "good.wv", StoredMd5::Correct);
  const std::string bad = Fixture(workshop, "bad.wv", StoredMd5::Wrong);
  RunSandbox sandbox;
  recipe.replace(music, 6, Quoted(sandbox.Files()));
  for (int album = 0; album < kInstances; ++album) {
    const std::string folder = sandbox.Files() + "/Album " + std::to_string(album);
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    WriteWholeFile(folder + "/01 good.wv", good);
    if (album % 2 == 1) WriteWholeFile(folder + "/02 bad.wv", bad);
  }

  // `sonaudit` is the program under test; xdg-open, had an instance called
  // it, would leave a mark.
  const std::string program = ProgramUnderTest().command.back();
  const std::string tools = workshop.MakeFolder("tools");
  ASSERT_EQ(0, symlink(program.c_str(), (tools + "/sonaudit").c_str()));
  const std::string opened = workshop.Path() + "/xdg-open was called";
  WriteWholeFile(tools + "/xdg-open", "#!/bin/sh\necho \"$@\" >> " + Quoted(opened) + "\n");
  ASSERT_EQ(0, chmod((tools + "/xdg-open").c_str(), 0755));

  ProgramRun run = sandbox.RunSettings({"-c", recipe});
  run.unset = {"NO_COLOR"};
  run.environment.push_back("PATH=" + tools + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"));
  run.environment.push_back("DISPLAY=:0");
  run.environment.push_back("WAYLAND_DISPLAY=wayland-0");
  const ProgramResult result = RunCommand({"sh"}, run);
  // xargs ends with 123 when an instance ended with 1 to 125: here the
  // albums with a bad file.
  EXPECT_EQ(123, result.exitStatus) << result.err;
  EXPECT_FALSE(result.timedOut) << "an instance waited for a key";
  EXPECT_NE(0, access(opened.c_str(), F_OK)) << ReadWholeFile(opened);

  for (int album = 0; album < kInstances; ++album) {
    SCOPED_TRACE(album);
    const std::string folder = sandbox.Files() + "/Album " + std::to_string(album);
    EXPECT_NE(result.out.find(" Locating all .wv files below '" + folder + "': "), std::string::npos);
    std::vector<std::string> expected = {"01 good.wv"};
    if (album % 2 == 1) {
      expected = {"01 good.wv", "02 bad.wv", "BadFiles.txt"};
      const std::string report = ReadWholeFile(folder + "/BadFiles.txt");
      EXPECT_EQ(0u, report.find(folder + "/02 bad.wv\r\n")) << report;
      EXPECT_EQ(std::string::npos, report.find("Album " + std::to_string(album ^ 1))) << "another folder's file";
      EXPECT_NE(std::string::npos, result.out.find(ReportNotice(folder + "/BadFiles.txt"))) << result.out;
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
