// The exact bytes of a run whose output goes to a pipe and whose input is
// /dev/null: the plain text, the spinner's steps with their backspaces, no
// colour or title sequences, no alarm bell, and the closing prompt that
// returns at once because no key can come.
#include <string>

#include "common/wavpack_fixture.h"
#include "e2e/console_transcript.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

// Both builds write the same bytes; the Windows build's text-mode line ends
// come back from the runner as "\n", and its paths are Windows paths.
// A stereo fixture of 44,100 frames: one decode call of 87,381 frames takes
// it all, so the spinner draws twice (before that call and before the empty
// one that ends the file).
constexpr int kDrawsOfSmallFile = 2;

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
  expected.FolderHeader(PathForProgram(sandbox.Files())).ListingLine(1, 1, name).Spinner(kDrawsOfSmallFile);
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
  // One job: the spinner steps before every decode call of the file shown.
  // (With more, it turns while the file shown is checked on another thread.)
  ProgramRun run = sandbox.RunSettings({folder});
  run.environment.push_back("SONAUDIT_JOBS=1");
  ProgramResult result = RunProgram(run);

  ExpectedConsole expected(false);
  expected.Title().Banner();
  expected.Text(" Locating all .wv files below '" + folder + "': \n .. 2 found.\n");
  expected.FolderHeader(folder);
  expected.ListingLine(1, 2, "good.wv").Spinner(kDrawsOfSmallFile).PassedVerdict();
  expected.ListingLine(2, 2, "wrong.wv").Spinner(kDrawsOfSmallFile);
  expected.Md5MismatchVerdict(wrong.storedMd5, wrong.dataMd5);
  expected.Summary(2, 1, PathForProgram(sandbox.Files() + "/BadFiles.txt")).End();
  EXPECT_EQ(WithoutScanTime(result.out), expected.Bytes());
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus);
  EXPECT_FALSE(result.timedOut);
}

// The spinner steps once before every decode call, the last (empty) one
// included: k + 1 draws for a file the library delivers in k chunks of
// 174,762 / channels frames, then one erase.
struct SpinnerCase {
  const char* name;
  int channels;
  int64_t frames;
  int draws;
};

void PrintTo(const SpinnerCase& file, std::ostream* out) { *out << file.name; }

class ConsoleBytesSpinner : public testing::TestWithParam<SpinnerCase> {};

TEST_P(ConsoleBytesSpinner, DrawsOncePerDecodeCall) {
  RunSandbox sandbox;
  FixtureShape shape;
  shape.channels = GetParam().channels;
  shape.frames = GetParam().frames;
  shape.blockSamples = 0;  // the library's own block size: fewer blocks for the longer files
  WavpackFixture fixture = WriteWavpackFixture(sandbox.FilePath("spin.wv"), shape);

  ProgramResult result = sandbox.Run({PathForProgram(fixture.path)});

  ExpectedConsole expected(false);
  expected.Title().Banner().Text(" Checking file:\n");
  expected.FolderHeader(PathForProgram(sandbox.Files())).ListingLine(1, 1, "spin.wv").Spinner(GetParam().draws);
  expected.PassedVerdict().Summary(1, 0, "").End();
  EXPECT_EQ(WithoutScanTime(result.out), expected.Bytes());
  EXPECT_EQ(result.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleBytesSpinner,
    testing::Values(
        // 87,381 + 87,381 + 25,238 frames.
        SpinnerCase{"Stereo200000Frames", 2, 200000, 4},
        // Exactly one full chunk, then the empty call.
        SpinnerCase{"MonoOneFullChunk", 1, 174762, 2},
        SpinnerCase{"MonoOneFrameMore", 1, 174763, 3},
        // Chunks of 29,127 frames.
        SpinnerCase{"SixChannels30000Frames", 6, 30000, 3},
        // Six chunks: the frame string comes round to "*" again.
        SpinnerCase{"StereoSixChunks", 2, 6 * 87381, 7}),
    [](const testing::TestParamInfo<SpinnerCase>& info) { return info.param.name; });

}  // namespace
