// What a script learns from the program: its exit status for each kind of
// run, the command line's options, the end of the log where no one waits,
// and the README's recipe for checking from a script, run as it stands.
#include <sys/stat.h>
#include <unistd.h>

#include <wavpack/wavpack.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/readme_recipes.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

// A folder of the sandbox made for one case: "good" holds an intact file,
// "bad" a damaged one beside it, "empty" none; "missing" is not made.
std::string MakeCase(const RunSandbox& sandbox, const std::string& kind) {
  const std::string folder = sandbox.FilePath(kind);
  if (kind == "missing") return folder;
  EXPECT_EQ(0, mkdir(folder.c_str(), 0755));
  if (kind != "empty") WriteWavpackFixture(folder + "/01 good.wv", ShortShape(StoredMd5::Correct));
  if (kind == "bad") WriteWavpackFixture(folder + "/02 bad.wv", ShortShape(StoredMd5::Wrong));
  return folder;
}

// Each kind of run ends with its own status, and with no one at a console
// no prompt: the log's last line is ended like every other.
TEST(ExitStatus, TellsTheResultOfEachKindOfRun) {
  struct Case {
    const char* kind;
    int status;
    const char* lastLine;
  } cases[] = {
      {"good", 0, " File checks out.\n"},
      {"bad", kProblemsFoundStatus, "/BadFiles.txt\n"},
      {"empty", kNothingCheckedStatus, " .. none found, aborting.\n"},
      {"missing", kAbortStatus, "/missing'\n"},
  };
  RunSandbox sandbox;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const ProgramResult result = sandbox.Run({PathForProgram(MakeCase(sandbox, c.kind))});
    EXPECT_EQ(c.status, result.exitStatus) << result.out << result.err;
    const std::string log = ComparableLog(result.out);
    std::string end = c.lastLine;
    for (char& each : end) each = each == '/' ? Separator() : each;
    ASSERT_GE(log.size(), end.size()) << log;
    EXPECT_EQ(log.substr(log.size() - end.size()), end) << log;
    EXPECT_EQ(result.out.find("Press any key"), std::string::npos);
  }
}

// A system folder given as the target checks nothing.
TEST(ExitStatus, ASystemFolderChecksNothing) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the Windows system folders lie at a drive's top";
  RunSandbox sandbox;
  const ProgramResult result = sandbox.Run({"/proc"});
  EXPECT_EQ(kNothingCheckedStatus, result.exitStatus) << result.out;
  EXPECT_NE(result.out.find(" .. system path, skipping.\n"), std::string::npos) << result.out;
}

// A folder where nothing is found loses the report of an earlier run
// (FolderScan.NoneFoundRemovesAnEarlierReport), but a link at the report's
// name is no report of the program's: it stays, and so does what it leads to.
TEST(ExitStatus, NothingFoundLeavesALinkAtTheReportsName) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the link is a Linux one";
  RunSandbox sandbox;
  const std::string emptied = MakeCase(sandbox, "empty");
  const std::string elsewhere = sandbox.Root() + "/kept.txt";
  WriteWholeFile(elsewhere, "kept\n");
  ASSERT_EQ(0, symlink(elsewhere.c_str(), (emptied + "/BadFiles.txt").c_str()));
  EXPECT_EQ(kNothingCheckedStatus, sandbox.Run({emptied}).exitStatus);
  struct stat status;
  EXPECT_EQ(0, lstat((emptied + "/BadFiles.txt").c_str(), &status));
  EXPECT_EQ("kept\n", ReadWholeFile(elsewhere));
}

// --help, -h (and /? on Windows) and --version answer on standard output at
// once: no banner, no folder-menu entry written (so no notice), nothing
// waits. After `--` every argument is a path, a folder named --help too.
TEST(CommandLine, HelpVersionAndTheEndOfOptions) {
  RunSandbox sandbox;
  const std::string usage = "Usage: sonaudit [--json] [--quiet] [--jobs N] [--history[=FILE]]\n";
  const std::string version = std::string("sonaudit 1.1.0\nWavPack library ") + WavpackGetLibraryVersionString() + "\n";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string start;
  } cases[] = {
      {{"--help"}, 0, usage},
      {{"-h"}, 0, usage},
      {{"--version"}, 0, version},
      {{"/?"}, ProgramUnderTest().windows ? 0 : kAbortStatus, ProgramUnderTest().windows ? usage : "\n- Sonaudit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const ProgramResult result = sandbox.Run(c.arguments);
    EXPECT_EQ(c.status, result.exitStatus) << result.out << result.err;
    EXPECT_EQ(0u, result.out.find(c.start)) << result.out;
    if (c.status == 0) {
      EXPECT_EQ("", result.err) << "a folder-menu notice: the entries were written";
      EXPECT_EQ(std::string::npos, result.out.find("Sonaudit v1.1"));
    }
  }
  EXPECT_NE(std::string::npos, sandbox.Run({"--help"}).out.find(ProgramUnderTest().windows ? "\n  911  aborted" : "\n  3    aborted"));

  const std::string named = MakeCase(sandbox, "--help");
  ProgramRun run = sandbox.RunSettings({"--", "--help"});
  run.workingFolder = sandbox.Files();
  const ProgramResult result = RunProgram(run);
  EXPECT_EQ(0, result.exitStatus) << result.out << result.err;
  // Named absolute on Linux, as typed on Windows.
  const std::string shown = ProgramUnderTest().windows ? "--help" : named;
  EXPECT_EQ(0u, ComparableLog(result.out).find(" Locating all .wv files below '" + shown + "': \n .. 1 found.\n"))
      << result.out;
}

// The README's recipe for checking from a script, as it stands there, with
// `sonaudit` found on the PATH, run on each kind of folder in place of
// /music/Album: it must tell each apart.
TEST(ExitStatus, TheReadmeScriptRecipeTellsEachResult) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the recipe is a Linux shell's";
  const std::string recipe = CommandBlock(ReadmeSection("Checking from a script"), {"sonaudit ", "case $?"});
  const size_t placeholder = recipe.find("/music/Album");
  ASSERT_NE(std::string::npos, placeholder) << "no recipe with a case over the status:\n" << recipe;

  ScratchFolder tools;
  ASSERT_EQ(0, symlink(ProgramUnderTest().command.back().c_str(), (tools.Path() + "/sonaudit").c_str()));
  RunSandbox sandbox;
  struct Case {
    const char* kind;
    const char* says;
  } cases[] = {{"good", "intact"}, {"bad", "bad"}, {"empty", "nothing checked"}, {"missing", "aborted"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string script = recipe;
    script.replace(placeholder, 12, "'" + MakeCase(sandbox, c.kind) + "'");
    ProgramRun run = sandbox.RunSettings({"-c", script});
    run.environment.push_back("PATH=" + tools.Path() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"));
    const ProgramResult result = RunCommand({"sh"}, run);
    EXPECT_FALSE(result.timedOut);
    EXPECT_NE(std::string::npos, result.out.find(c.says)) << script << "\nsaid: " << result.out << result.err;
    for (const Case& other : cases) {
      if (&other != &c) {
        EXPECT_EQ(std::string::npos, result.out.find(other.says)) << result.out;
      }
    }
  }
}

}  // namespace
