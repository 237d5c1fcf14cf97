// The program where no person watches it: a script that gives several paths,
// closes or redirects its standard streams, reads only the first line of its
// output, or learns from the output where the report is; a shared temporary
// folder where someone made a folder of the report's name.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

// The report's entry for a fixture whose stored sum is wrong.
std::string Md5MismatchEntry(const std::string& shownPath, const WavpackFixture& fixture) {
  return shownPath + "\r\n#   md5: " + fixture.storedMd5 + "\r\n#  data: " + fixture.dataMd5 +
         "\r\n# Data didn't match stored MD5 hash.\r\n";
}

// `sonaudit *.wv` checks one file: the others are named as not checked,
// right after the banner, so that no one takes them for checked.
TEST(UnattendedRun, SeveralArgumentsCheckTheFirstAndSaySo) {
  RunSandbox sandbox;
  const std::string first = WriteWavpackFixture(sandbox.FilePath("a.wv"), ShortShape(StoredMd5::Correct)).path;
  const std::string second = WriteWavpackFixture(sandbox.FilePath("b.wv"), ShortShape(StoredMd5::Wrong)).path;
  const ProgramResult result =
      sandbox.Run({PathForProgram(first), PathForProgram(second), PathForProgram(sandbox.Files())});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::string log = ComparableLog(result.out);
  EXPECT_EQ(log.find(" .. only the first path is checked; 2 more were given.\n Checking file:\n"), 0u) << log;
  EXPECT_NE(log.find(" File checks out.\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("b.wv"), std::string::npos) << log;

  const ProgramResult one = sandbox.Run({PathForProgram(first)});
  EXPECT_EQ(one.out.find("only the first path"), std::string::npos) << one.out;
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
