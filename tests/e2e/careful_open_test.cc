// What the program opens, and how: only regular files, never waiting on a
// pipe; the system's own reason when it will not open one; the correction
// file beside a .wv file in any letter case.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "e2e/without_override.h"
#include "gtest/gtest.h"

namespace {

const char kNotRegular[] = "not a regular file";

// The log and report of a single-file run whose one file fails with these
// words after its name (the rest of its line).
std::string SingleFileLog(const RunSandbox& sandbox, const std::string& file, const std::string& verdict) {
  const size_t slash = file.rfind('/');
  return " Checking file:\n\n> " + file.substr(0, slash) + ":\n" + ListingCounter(1, 1) + file.substr(slash + 1) +
         "  " + verdict + kRule + "* 1 file is bad.\n" + ReportNotice(sandbox.ReportPath());
}

std::string OpenRefused(const std::string& message) { return " couldn't open! (\"" + message + "\")\n"; }

std::string CorrectionRefused(const std::string& message) {
  return "couldn't open the correction file (\"" + message + "\").";
}

WavpackFixture HybridWithCorrection(const std::string& path, StoredMd5 md5 = StoredMd5::Correct) {
  FixtureShape shape;
  shape.hybridBitsPerSample = 3;
  shape.writeCorrection = true;
  shape.md5 = md5;
  return WriteWavpackFixture(path, shape);
}

ProgramResult RunBounded(const RunSandbox& sandbox, const std::string& target) {
  ProgramRun run = sandbox.RunSettings({target});
  run.timeoutSeconds = 20;
  return RunProgram(run);
}

// A named pipe as the target, a link to one, and one in place of a hybrid
// file's correction file: none may make the run wait for a writer that never
// comes, and none is read.
TEST(CarefulOpen, PipesAreNeverWaitedOn) {
  if (ProgramUnderTest().windows)
    GTEST_SKIP() << "a named pipe never stands in a Windows folder: Windows keeps them under \\\\.\\pipe\\";
  RunSandbox sandbox;
  const std::string pipe = sandbox.FilePath("pipe.wv");
  ASSERT_EQ(0, mkfifo(pipe.c_str(), 0644));
  const std::string link = sandbox.FilePath("link.wv");
  ASSERT_EQ(0, symlink("pipe.wv", link.c_str()));
  const WavpackFixture hybrid = HybridWithCorrection(sandbox.FilePath("hybrid.wv"));
  ASSERT_EQ(0, std::remove(hybrid.correctionPath.c_str()));
  ASSERT_EQ(0, mkfifo(hybrid.correctionPath.c_str(), 0644));

  struct Case {
    std::string target;
    std::string verdict;  // after the name
    std::string entry;    // the report's line after the path
  } cases[] = {
      {pipe, OpenRefused(kNotRegular), "# couldn't open (\"not a regular file\")."},
      {link, OpenRefused(kNotRegular), "# couldn't open (\"not a regular file\")."},
      {hybrid.path, "   \n\t\t" + CorrectionRefused(kNotRegular) + "\n", "# " + CorrectionRefused(kNotRegular)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ProgramResult result = RunBounded(sandbox, c.target);
    ASSERT_FALSE(result.timedOut) << "the run waited on a pipe";
    EXPECT_EQ(SingleFileLog(sandbox, c.target, c.verdict), ComparableLog(result.out)) << result.err;
    EXPECT_EQ(kProblemsFoundStatus, result.exitStatus);
    EXPECT_EQ(c.target + "\r\n" + c.entry + "\r\n", ReadWholeFile(sandbox.ReportPath()));
    std::remove(sandbox.ReportPath().c_str());
  }
}

// Without the power to override permissions: a file that may not be read,
// and a hybrid file whose correction file may not be read, get the system's
// reason.
TEST(CarefulOpen, FilesTheUserMayNotReadGetTheSystemsReason) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "a Linux user's permissions";
  std::string whyNot;
  const std::vector<std::string> before = WithoutOverride(&whyNot);
  if (!whyNot.empty()) GTEST_SKIP() << whyNot;
  RunSandbox sandbox;
  const WavpackFixture locked = WriteWavpackFixture(sandbox.FilePath("locked.wv"), FixtureShape());
  ASSERT_EQ(0, chmod(locked.path.c_str(), 0));
  const WavpackFixture hybrid = HybridWithCorrection(sandbox.FilePath("hybrid.wv"));
  ASSERT_EQ(0, chmod(hybrid.path.c_str(), 0644));
  ASSERT_EQ(0, chmod(hybrid.correctionPath.c_str(), 0));

  struct Case {
    std::string target;
    std::string verdict;
    std::string entry;
  } cases[] = {
      {locked.path, OpenRefused("Permission denied"), "# couldn't open (\"Permission denied\")."},
      {hybrid.path, "   \n\t\t" + CorrectionRefused("Permission denied") + "\n",
       "# " + CorrectionRefused("Permission denied")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ProgramRun run = sandbox.RunSettings({c.target});
    ProgramResult result = RunCommand(Joined(before, ProgramUnderTest().command), run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(SingleFileLog(sandbox, c.target, c.verdict), ComparableLog(result.out)) << result.err;
    EXPECT_EQ(c.target + "\r\n" + c.entry + "\r\n", ReadWholeFile(sandbox.ReportPath()));
    std::remove(sandbox.ReportPath().c_str());
  }
}

// A damaged pair named in upper case, X.WV + X.WVC: the correction file is
// found whatever its case, so the file is checked lossless and its stored
// sum shows the damage.
TEST(CarefulOpen, UpperCaseCorrectionFileIsFound) {
  RunSandbox sandbox;
  const WavpackFixture fixture = HybridWithCorrection(sandbox.FilePath("pair.wv"), StoredMd5::Wrong);
  const std::string upper = sandbox.FilePath("PAIR.WV");
  ASSERT_EQ(0, std::rename(fixture.path.c_str(), upper.c_str()));
  ASSERT_EQ(0, std::rename(fixture.correctionPath.c_str(), (upper + "C").c_str()));

  const std::string target = PathForProgram(upper);
  ProgramResult result = RunBounded(sandbox, target);
  ASSERT_FALSE(result.timedOut);
  const std::vector<std::string> reasons = {"  md5: " + fixture.storedMd5, " data: " + fixture.dataMd5,
                                            "Data didn't match stored MD5 hash."};
  std::string verdict = "   \n";
  std::string entry = target + "\r\n";
  for (const std::string& reason : reasons) {
    verdict += "\t\t" + reason + "\n";
    entry += "# " + reason + "\r\n";
  }
  const size_t separator = target.find_last_of("/\\");
  EXPECT_EQ(" Checking file:\n\n> " + target.substr(0, separator) + ":\n" + ListingCounter(1, 1) +
                target.substr(separator + 1) + "  " + verdict + kRule + "* 1 file is bad.\n" +
                ReportNotice(PathForProgram(sandbox.ReportPath())),
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(entry, ReadWholeFile(sandbox.ReportPath()));
}

}  // namespace
