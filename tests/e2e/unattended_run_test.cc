// The program where no person watches it: a script that gives several paths
// (a file reached twice, a path that names nothing, a pattern the Windows
// program expands itself, a mistyped option, a relative target named by its
// absolute path on Linux), closes or redirects its standard streams, reads
// only the first line of its output, or learns from the output where the
// report is; a shared temporary folder where someone made a folder of the
// report's name.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

// The report's entry for a fixture whose stored sum is wrong.
std::string Md5MismatchEntry(const std::string& shownPath, const WavpackFixture& fixture) {
  return shownPath + ReportLineEnd() + "#   md5: " + fixture.storedMd5 + ReportLineEnd() + "#  data: " + fixture.dataMd5 +
         ReportLineEnd() + "# Data didn't match stored MD5 hash." + ReportLineEnd();
}

std::string InvalidPathEntry(const std::string& typed) {
  return typed + ReportLineEnd() + "# invalid path: nothing by that name." + ReportLineEnd();
}

// The listing line of a file after its folder's header.
std::string FileLine(size_t number, size_t total, const std::string& name, bool good) {
  return ListingCounter(number, total) + name + "  " + (good ? "OK \n" : "   \n");
}

// `sonaudit a.wv gone b.wv DIR`: one run over every path, in the order given,
// with one numbering and one summary; the folder's files met before are not
// checked again; the missing path is named where it stands and counted; the
// one report lies in the temporary folder and is named.
TEST(UnattendedRun, EveryPathIsCheckedInOneRun) {
  RunSandbox sandbox;
  const WavpackFixture good = WriteWavpackFixture(sandbox.FilePath("a.wv"), ShortShape(StoredMd5::Correct));
  const WavpackFixture bad = WriteWavpackFixture(sandbox.FilePath("b.wv"), ShortShape(StoredMd5::Wrong));
  const std::string files = PathForProgram(sandbox.Files());
  const std::string gone = files + Separator() + "gone";
  const ProgramResult result =
      sandbox.Run({PathForProgram(good.path), gone, PathForProgram(bad.path), files});
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus) << result.err;
  const std::string log = ComparableLog(result.out);
  const std::string start = "Invalid path '" + gone + "'\n Locating all .wv files below '" + files +
                            "': \n .. 2 found.\n Checking 2 files:\n\n> " + files + ":\n" +
                            FileLine(1, 2, "a.wv", true) + FileLine(2, 2, "b.wv", false);
  EXPECT_EQ(0u, log.find(start)) << log;
  const std::string end = std::string(kRule) + "* 1 file is bad.\n* 1 path is invalid.\n" +
                          ReportNotice(PathForProgram(sandbox.ReportPath()));
  ASSERT_GE(log.size(), end.size()) << log;
  EXPECT_EQ(end, log.substr(log.size() - end.size())) << log;
  EXPECT_EQ(InvalidPathEntry(gone) + Md5MismatchEntry(PathForProgram(bad.path), bad),
            ReadWholeFile(sandbox.ReportPath()));
  EXPECT_EQ((std::vector<std::string>{"a.wv", "b.wv"}), ScratchFolder::NamesIn(sandbox.Files()));

  // Two folders that check out: the run is clean, its report gone.
  const std::string second = sandbox.FilePath("second");
  ASSERT_EQ(0, mkdir(second.c_str(), 0755));
  WriteWavpackFixture(second + "/c.wv", ShortShape(StoredMd5::Correct));
  ASSERT_EQ(0, unlink(bad.path.c_str()));
  const ProgramResult clean = sandbox.Run({PathForProgram(second), files});
  EXPECT_EQ(0, clean.exitStatus) << clean.out;
  EXPECT_NE(std::string::npos, clean.out.find(" Checking 2 files:\n")) << clean.out;
  EXPECT_NE(std::string::npos, clean.out.find(" All files check out.\n")) << clean.out;
  EXPECT_EQ((std::vector<std::string>{"TEMP_BadFiles.txt"}), ScratchFolder::NamesIn(sandbox.Temp()));
}

// Nothing given names anything: each path is named, and the run aborts
// without a report.
TEST(UnattendedRun, NothingGivenExists) {
  RunSandbox sandbox;
  const std::string gone = PathForProgram(sandbox.FilePath("gone"));
  const std::string lost = PathForProgram(sandbox.FilePath("lost.wv"));
  const ProgramResult result = sandbox.Run({gone, lost});
  EXPECT_EQ(kAbortStatus, result.exitStatus) << result.out;
  EXPECT_EQ("Invalid path '" + gone + "'\nInvalid path '" + lost + "'\n", ComparableLog(result.out));
  EXPECT_EQ(std::vector<std::string>(), ScratchFolder::NamesIn(sandbox.Temp()));
}

// No Windows shell expands '*' and '?': the program does, in a path's last
// part, as Windows tools do. A pattern that matches nothing, or one before
// the last part (which no Windows name can match), is named as typed, like
// any path that names nothing: never cleaned into the folder above it.
TEST(UnattendedRun, TheWindowsProgramExpandsWildcards) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "a Linux shell expands them; '*' is a name's own here";
  RunSandbox sandbox;
  WriteWavpackFixture(sandbox.FilePath("01 a.wv"), ShortShape(StoredMd5::Correct));
  const WavpackFixture bad = WriteWavpackFixture(sandbox.FilePath("02 b.wv"), ShortShape(StoredMd5::Wrong));
  WriteWholeFile(sandbox.FilePath("notes.txt"), "notes\n");
  const std::string files = PathForProgram(sandbox.Files());
  const ProgramResult result = sandbox.Run({files + "\\0?*.wv", files + "\\*.flac", files + "\\*\\"});
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus) << result.err;
  const std::string log = ComparableLog(result.out);
  EXPECT_EQ(0u, log.find("Invalid path '" + files + "\\*.flac'\nInvalid path '" + files + "\\*\\'\n" +
                         " Checking 2 files:\n\n> " + files + ":\n" +
                         FileLine(1, 2, "01 a.wv", true) + FileLine(2, 2, "02 b.wv", false)))
      << log;
  EXPECT_EQ(InvalidPathEntry(files + "\\*.flac") + InvalidPathEntry(files + "\\*\\") +
                Md5MismatchEntry(PathForProgram(bad.path), bad),
            ReadWholeFile(sandbox.ReportPath()));
}

// A mistyped option is refused on standard error with status 2 before
// anything is written: no log, no report, no folder-menu entry. After `--`
// the same word is a path.
TEST(UnattendedRun, AnUnknownOptionIsRefused) {
  RunSandbox sandbox;
  WriteWavpackFixture(sandbox.FilePath("b.wv"), ShortShape(StoredMd5::Wrong));
  const std::string files = PathForProgram(sandbox.Files());
  const std::vector<std::vector<std::string>> lines = {{"-v"}, {files, "-v", "--verbose"}};
  for (const std::vector<std::string>& line : lines) {
    SCOPED_TRACE(line.size());
    const ProgramResult result = sandbox.Run(line);
    EXPECT_EQ(kNothingCheckedStatus, result.exitStatus);
    EXPECT_EQ("", result.out);
    std::string err = result.err;
    err.erase(std::remove(err.begin(), err.end(), '\r'), err.end());
    EXPECT_EQ("sonaudit: unknown option '-v' (sonaudit --help lists them)\n", err);
  }
  EXPECT_EQ((std::vector<std::string>{"b.wv"}), ScratchFolder::NamesIn(sandbox.Files()));
  EXPECT_EQ(std::vector<std::string>(), ScratchFolder::NamesIn(sandbox.Temp()));
  if (!ProgramUnderTest().windows) {
    EXPECT_EQ(std::vector<std::string>(), ScratchFolder::NamesIn(sandbox.Home()));
  }

  ProgramRun run = sandbox.RunSettings({"--", "-v"});
  run.workingFolder = sandbox.Files();
  const ProgramResult result = RunProgram(run);
  EXPECT_EQ(kAbortStatus, result.exitStatus);
  EXPECT_EQ("Invalid path '-v'\n", ComparableLog(result.out));
}

// A relative target is named by its absolute path in the log and the report,
// right wherever the report is read from: "." and doubled slashes go, no
// link is resolved, and a ".." after a link stays (it leads above the
// link's target, not back to where the link lies).
TEST(UnattendedRun, ALinuxTargetIsNamedAbsolute) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the rule of the Linux program";
  RunSandbox sandbox;
  const std::string day = sandbox.FilePath("day2");
  ASSERT_EQ(0, mkdir(day.c_str(), 0755));
  ASSERT_EQ(0, mkdir((day + "/Album A").c_str(), 0755));
  const WavpackFixture bad = WriteWavpackFixture(day + "/Album A/03 Song.wv", ShortShape(StoredMd5::Wrong));
  const std::string far = sandbox.FilePath("far");
  ASSERT_EQ(0, mkdir(far.c_str(), 0755));
  ASSERT_EQ(0, mkdir((far + "/inner").c_str(), 0755));
  ASSERT_EQ(0, symlink((far + "/inner").c_str(), (day + "/link").c_str()));
  WriteWavpackFixture(far + "/far.wv", ShortShape(StoredMd5::Correct));

  ProgramRun run = sandbox.RunSettings({".//day2/./"});
  run.workingFolder = sandbox.Files();
  ProgramResult result = RunProgram(run);
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus);
  EXPECT_EQ(0u, ComparableLog(result.out).find(" Locating all .wv files below '" + day + "': \n")) << result.out;
  EXPECT_EQ(Md5MismatchEntry(bad.path, bad), ReadWholeFile(day + "/BadFiles.txt"));

  run = sandbox.RunSettings({"link/../far.wv"});
  run.workingFolder = day;
  result = RunProgram(run);
  EXPECT_EQ(0, result.exitStatus) << result.out;
  EXPECT_NE(std::string::npos, ComparableLog(result.out).find("\n> " + day + "/link/..:\n")) << result.out;
}

// A descriptor 0-2 closed by the caller is not handed to the first file the
// program opens: the report holds its entry and nothing of the console log.
TEST(UnattendedRun, ClosedStandardStreamsKeepTheLogOutOfTheReport) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "a Windows program is always given its three standard handles";
  for (const char* closing : {">&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(closing);
    RunSandbox sandbox;
    const WavpackFixture bad = WriteWavpackFixture(sandbox.FilePath("bad.wv"), ShortShape(StoredMd5::Wrong));
    ProgramRun run = sandbox.RunSettings({ProgramUnderTest().command.back(), sandbox.Files()});
    const ProgramResult result = RunCommand({"sh", "-c", std::string("exec \"$0\" \"$1\" ") + closing}, run);
    EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << result.err;
    EXPECT_EQ(ReadWholeFile(sandbox.FilePath("BadFiles.txt")), Md5MismatchEntry(bad.path, bad));
  }
}

// `sonaudit DIR | head -1`: the reader is gone before the damaged file is
// reached. The log is lost, the check is not: the report names the file.
TEST(UnattendedRun, AReaderThatGoesAwayDoesNotStopTheCheck) {
  RunSandbox sandbox;
  for (const char* name : {"a.wv", "b.wv", "c.wv"})
    WriteWavpackFixture(sandbox.FilePath(name), ShortShape(StoredMd5::Correct));
  const WavpackFixture bad = WriteWavpackFixture(sandbox.FilePath("z.wv"), ShortShape(StoredMd5::Wrong));
  ProgramRun run = sandbox.RunSettings({PathForProgram(sandbox.Files())});
  run.outputReaderGone = true;
  const ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << "killed by the closed pipe? " << result.err;
  EXPECT_EQ(ReadWholeFile(sandbox.FilePath("BadFiles.txt")),
            Md5MismatchEntry(PathForProgram(bad.path), bad));
}

// In a shared temporary folder anyone may make a folder of the report's
// name; a single-file check then takes the next name instead of aborting.
TEST(UnattendedRun, AFolderAtTheTemporaryReportNameIsPassedBy) {
  RunSandbox sandbox;
  ASSERT_EQ(mkdir(sandbox.ReportPath().c_str(), 0755), 0);
  const WavpackFixture bad = WriteWavpackFixture(sandbox.FilePath("bad.wv"), ShortShape(StoredMd5::Wrong));
  const ProgramResult result = sandbox.Run({PathForProgram(bad.path)});
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << result.out << result.err;
  const std::string report = sandbox.ReportPath("TEMP_BadFiles-0.txt");
  const std::string log = ComparableLog(result.out);
  const std::string summary = "* 1 file is bad.\n" + ReportNotice(PathForProgram(report));
  EXPECT_EQ(log.substr(log.size() - std::min(log.size(), summary.size())), summary) << log;
  EXPECT_EQ(ReadWholeFile(report), Md5MismatchEntry(PathForProgram(bad.path), bad));
  EXPECT_EQ(ScratchFolder::NamesIn(sandbox.ReportPath()), std::vector<std::string>{}) << "the folder is left alone";
}

// A run no one sits at (here: input from /dev/null) opens no window on the
// desktop, though one is there: a loop over many folders would open one per
// folder. The report is named after the summary for the script to read.
TEST(UnattendedRun, OpensNoReportWindowOnTheDesktop) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the stand-in desktop is xdg-open's";
  RunSandbox sandbox;
  const std::string opened = sandbox.Root() + "/opened.txt";
  ProgramRun run = sandbox.RunSettings({sandbox.Files()});
  ASSERT_TRUE(AddRecordingXdgOpen(sandbox.Root() + "/tools", opened, &run));
  WriteWavpackFixture(sandbox.FilePath("bad.wv"), ShortShape(StoredMd5::Wrong));
  const ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << result.err;
  EXPECT_NE(ComparableLog(result.out).find("* 1 file is bad.\n" + ReportNotice(sandbox.FilePath("BadFiles.txt"))),
            std::string::npos)
      << result.out;
  usleep(300000);  // xdg-open would be started detached
  EXPECT_NE(access(opened.c_str(), F_OK), 0) << "xdg-open was started for " << ReadWholeFile(opened);
}

// A start where no one sits at the console, as in a scheduled task, even the
// first of a copy in a new place: it writes no menu command, so no box waits
// for a click and no notice is given; the check runs.
TEST(UnattendedRun, WindowsWritesNoMenuWithoutAConsole) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "the Linux build's unattended runs are the menu tests'";
  RunSandbox sandbox;
  WriteWavpackFixture(sandbox.FilePath("a.wv"), ShortShape(StoredMd5::Correct));
  // A copy in a folder of its own: a start that registered it would change
  // the stored command, whatever the tests beside this run.
  const std::string copy = sandbox.Root() + "/moved/sonaudit.exe";
  ASSERT_EQ(mkdir((sandbox.Root() + "/moved").c_str(), 0755), 0);
  WriteWholeFile(copy, ReadWholeFile(ProgramUnderTest().command.back()));
  ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
  const ProgramResult result =
      RunCommand({"wine", copy}, ForProgramUnderTest(sandbox.RunSettings({PathForProgram(sandbox.Files())})));
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err.find("Sonaudit:"), std::string::npos) << result.err;
  EXPECT_NE(result.out.find(" File checks out."), std::string::npos) << result.out;
  const ProgramResult query =
      RunInWinePrefix({"wine", "reg", "query", "HKCU\\Software\\Classes\\Folder\\shell\\Sonaudit\\command"});
  EXPECT_EQ(query.out.find(PathForProgram(copy)), std::string::npos) << query.out;
}

}  // namespace
