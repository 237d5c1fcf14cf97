// Files whose own path is longer than PATH_MAX, deep in a folder tree: they
// are found, and checked like any other file, correction files included.
// PATH_MAX is Linux's limit; the Windows build's long paths are
// WindowsPaths' cases.
#include <limits.h>

#include <string>
#include <vector>

#include "common/deep_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {


// A file as the program must list it: its name and, when it is bad, the
// reasons its verdict and its report entry give.
struct DeepFile {
  std::string name;
  std::vector<std::string> reasons;
};

std::vector<std::string> Md5Mismatch(const WavpackFixture& fixture) {
  return {"  md5: " + fixture.storedMd5, " data: " + fixture.dataMd5, "Data didn't match stored MD5 hash."};
}

// Writes a fixture where its path is short enough to write, then moves it
// (and its correction file) to the deep folder.
WavpackFixture PlaceDeep(const RunSandbox& sandbox, const DeepFolder& deep, const std::string& name,
                         const FixtureShape& shape) {
  WavpackFixture fixture = WriteWavpackFixture(sandbox.Temp() + "/" + name, shape);
  deep.MoveIn(fixture.path, name);
  if (!fixture.correctionPath.empty()) deep.MoveIn(fixture.correctionPath, name + "c");
  return fixture;
}

// 40 folders of 120 characters: the files' paths pass 4,800 characters.
TEST(LongPath, FilesBeyondPathMaxAreCheckedLikeAnyOther) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "a Linux file system case, for the native program only";
  RunSandbox sandbox;
  const std::string top = sandbox.Files();
  DeepFolder deep(top, 40, 120);
  ASSERT_GT(deep.Path().size(), static_cast<size_t>(PATH_MAX));

  FixtureShape plain;
  plain.frames = 8820;
  FixtureShape wrong = plain;
  wrong.md5 = StoredMd5::Wrong;
  FixtureShape hybrid = plain;
  hybrid.hybridBitsPerSample = 3;
  hybrid.writeCorrection = true;
  // Without its correction file this one is lossy and passes unchecked: only
  // a check that reaches the correction file finds the wrong sum.
  FixtureShape hybridWrong = hybrid;
  hybridWrong.md5 = StoredMd5::Wrong;

  // Listed by name within their folder.
  std::vector<DeepFile> files;
  PlaceDeep(sandbox, deep, "a-good.wv", plain);
  files.push_back({"a-good.wv", {}});
  PlaceDeep(sandbox, deep, "b-hybrid.wv", hybrid);
  files.push_back({"b-hybrid.wv", {}});
  files.push_back({"c-hybrid-wrong.wv", Md5Mismatch(PlaceDeep(sandbox, deep, "c-hybrid-wrong.wv", hybridWrong))});
  files.push_back({"d-wrong.wv", Md5Mismatch(PlaceDeep(sandbox, deep, "d-wrong.wv", wrong))});

  const std::string reportPath = top + "/BadFiles.txt";
  std::string log = " Locating all .wv files below '" + top + "': \n .. 4 found.\n";
  log += "\n> " + deep.Path() + ":\n";
  std::string report;
  for (size_t i = 0; i < files.size(); ++i) {
    log += ListingCounter(i + 1, files.size()) + files[i].name + "  ";
    if (files[i].reasons.empty()) {
      log += "OK \n";
      continue;
    }
    log += "   \n";
    report += deep.Path() + "/" + files[i].name + ReportLineEnd();
    for (const std::string& reason : files[i].reasons) {
      log += "\t\t" + reason + "\n";
      report += "# " + reason + ReportLineEnd();
    }
  }
  log += std::string(kRule) + "* 2 files are bad.\n" + ReportNotice(reportPath);

  ProgramResult result = sandbox.Run({top});
  EXPECT_EQ(log, ComparableLog(result.out)) << result.err;
  EXPECT_EQ(report, ReadWholeFile(reportPath));
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus) << "bad files end a run like any other";
}

}  // namespace
