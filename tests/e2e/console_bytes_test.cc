// The exact bytes of a run whose output goes to a pipe and whose input is
// /dev/null: the plain text without the spinner, no colour or title
// sequences, no alarm bell, and no closing prompt, since no key can come.
#include <string>

#include "common/wavpack_fixture.h"
#include "e2e/console_transcript.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

// Both builds write the same bytes; the Windows build's text-mode line ends
// come back from the runner as "\n", and its paths are Windows paths.

WavpackFixture WriteFixture(const std::string& path, StoredMd5 md5) {
  FixtureShape shape;
  shape.md5 = md5;
  return WriteWavpackFixture(path, shape);
}

struct SingleFileCase {
  const char* name;
  StoredMd5 md5;
};

void PrintTo(const SingleFileCase& file, std::ostream* out) { *out << file.name; }

class ConsoleBytesSingleFile : public testing::TestWithParam<SingleFileCase> {};

TEST_P(ConsoleBytesSingleFile, ArePlainText) {
  RunSandbox sandbox;
  const std::string name = std::string(GetParam().name) + ".wv";
  WavpackFixture fixture = WriteFixture(sandbox.FilePath(name), GetParam().md5);
  const bool bad = GetParam().md5 == StoredMd5::Wrong;

  ProgramResult result = sandbox.Run({PathForProgram(fixture.path)});

  ExpectedConsole expected(false);
  expected.Title().Banner().Text(" Checking file:\n");
  expected.FolderHeader(PathForProgram(sandbox.Files())).ListingLine(1, 1, name);
  if (bad)
    expected.Md5MismatchVerdict(fixture.storedMd5, fixture.dataMd5);
  else
    expected.PassedVerdict();
  expected.Summary(1, bad ? 1 : 0, PathForProgram(sandbox.ReportPath())).End();
  EXPECT_EQ(WithoutScanTime(result.out), expected.Bytes());
  EXPECT_EQ(result.exitStatus, bad ? kProblemsFoundStatus : 0);
  EXPECT_FALSE(result.timedOut);
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleBytesSingleFile,
                         testing::Values(SingleFileCase{"good", StoredMd5::Correct},
                                         SingleFileCase{"bad", StoredMd5::Wrong}),
                         [](const testing::TestParamInfo<SingleFileCase>& info) { return info.param.name; });

TEST(ConsoleBytes, FolderOfGoodAndBadFile) {
  RunSandbox sandbox;
  WriteFixture(sandbox.FilePath("good.wv"), StoredMd5::Correct);
  WavpackFixture wrong = WriteFixture(sandbox.FilePath("wrong.wv"), StoredMd5::Wrong);

  const std::string folder = PathForProgram(sandbox.Files());
  ProgramRun run = sandbox.RunSettings({folder});
  run.environment.push_back("SONAUDIT_JOBS=1");
  ProgramResult result = RunProgram(run);

  ExpectedConsole expected(false);
  expected.Title().Banner();
  expected.Text(" Locating all .wv files below '" + folder + "': \n .. 2 found.\n");
  expected.FolderHeader(folder);
  expected.ListingLine(1, 2, "good.wv").PassedVerdict();
  expected.ListingLine(2, 2, "wrong.wv");
  expected.Md5MismatchVerdict(wrong.storedMd5, wrong.dataMd5);
  expected.Summary(2, 1, PathForProgram(sandbox.Files() + "/BadFiles.txt")).End();
  EXPECT_EQ(WithoutScanTime(result.out), expected.Bytes());
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus);
  EXPECT_FALSE(result.timedOut);
}

// The spinner is drawn only at an interactive console or terminal: a log to
// a pipe holds the listing line and the verdict, however many decode calls
// the file takes (87,381 + 87,381 + 25,238 frames here).
TEST(ConsoleBytes, ARedirectedLogHoldsNoSpinner) {
  RunSandbox sandbox;
  FixtureShape shape;
  shape.frames = 200000;
  shape.blockSamples = 0;
  WavpackFixture fixture = WriteWavpackFixture(sandbox.FilePath("spin.wv"), shape);

  ProgramResult result = sandbox.Run({PathForProgram(fixture.path)});

  ExpectedConsole expected(false);
  expected.Title().Banner().Text(" Checking file:\n");
  expected.FolderHeader(PathForProgram(sandbox.Files())).ListingLine(1, 1, "spin.wv");
  expected.PassedVerdict().Summary(1, 0, "").End();
  EXPECT_EQ(WithoutScanTime(result.out), expected.Bytes());
  EXPECT_EQ(result.out.find('\b'), std::string::npos);
  EXPECT_EQ(result.exitStatus, 0);
}

}  // namespace
