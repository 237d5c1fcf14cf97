// Files a pattern matches beside the music ("sonaudit Album/*"): the cover,
// the cue sheet, an old report and the correction files are no bad files.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

// What the program is given for every name of the folder: on Linux the
// names as the shell expands "Album/*", on Windows the pattern, which the
// program expands itself.
std::vector<std::string> AllNamesIn(const std::string& folder) {
  if (ProgramUnderTest().windows) return {PathForProgram(folder) + "\\*"};
  std::vector<std::string> names = ScratchFolder::NamesIn(folder);
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = folder + "/" + name;
  return names;
}

std::string PassedOverLine(const std::string& path) {
  return " .. not a .wv file, passed over: '" + PathForProgram(path) + "'\n";
}

FixtureShape HybridPair() {
  FixtureShape shape;
  shape.hybridBitsPerSample = 3;
  shape.writeCorrection = true;
  return shape;
}

// An intact album: its .wv files are checked, the pair's correction file
// with its .wv and named nowhere else, every other file passed over with one
// line and counted; the verdict stays green. A .wvc whose .wv is not in the
// run is passed over as any other file is.
TEST(PassedOver, AnAlbumsOtherFilesAreNoBadFiles) {
  RunSandbox sandbox;
  const std::string album = sandbox.FilePath("Album");
  ASSERT_EQ(0, mkdir(album.c_str(), 0755));
  WriteWavpackFixture(album + "/01 plain.wv", ShortShape(StoredMd5::Correct));
  WriteWavpackFixture(album + "/02 pair.WV", HybridPair());
  const WavpackFixture lonely = WriteWavpackFixture(sandbox.FilePath("lonely.wv"), HybridPair());
  WriteWholeFile(album + "/03 lonely.wvc", ReadWholeFile(lonely.correctionPath));
  WriteWholeFile(album + "/album.cue", "FILE \"01 plain.wv\" WAVE\n");
  WriteWholeFile(album + "/cover.jpg", std::string(100, '\xff'));
  WriteWholeFile(album + "/BadFiles.txt", "an earlier run's report\n");

  const ProgramResult result = sandbox.Run(AllNamesIn(album));
  const std::string log = ComparableLog(result.out);
  EXPECT_EQ(0, result.exitStatus) << log;
  EXPECT_NE(std::string::npos, log.find(" Checking 2 files:\n")) << log;
  for (const char* name : {"/03 lonely.wvc", "/BadFiles.txt", "/album.cue", "/cover.jpg"})
    EXPECT_NE(std::string::npos, log.find(PassedOverLine(album + name))) << name << "\n" << log;
  EXPECT_EQ(std::string::npos, log.find("02 pair.WVc")) << log;
  EXPECT_EQ(std::string::npos, log.find("02 pair.WVC")) << log;
  EXPECT_NE(std::string::npos, log.find(" All files check out.\n* 4 files given are no .wv files, passed over.\n"))
      << log;
}

// A .wv file whose content is not WavPack stays bad; a file given alone
// that is no .wv file leaves nothing to check.
TEST(PassedOver, OnlyTheNameDecides) {
  RunSandbox sandbox;
  WriteWholeFile(sandbox.FilePath("notes.wv"), "These are not audio files.\n");
  WriteWholeFile(sandbox.FilePath("notes.txt"), "These are not audio files.\n");
  const ProgramResult bad =
      sandbox.Run({PathForProgram(sandbox.FilePath("notes.wv")), PathForProgram(sandbox.FilePath("notes.txt"))});
  const std::string log = ComparableLog(bad.out);
  EXPECT_EQ(kProblemsFoundStatus, bad.exitStatus) << log;
  EXPECT_NE(std::string::npos, log.find("notes.wv   couldn't open! ")) << log;
  EXPECT_NE(std::string::npos, log.find(PassedOverLine(sandbox.FilePath("notes.txt")))) << log;
  EXPECT_NE(std::string::npos, log.find("* 1 file is bad.\n* 1 file given is no .wv file, passed over.\n")) << log;

  const ProgramResult alone = sandbox.Run({PathForProgram(sandbox.FilePath("notes.txt"))});
  EXPECT_EQ(kNothingCheckedStatus, alone.exitStatus) << alone.out;
  EXPECT_NE(std::string::npos, ComparableLog(alone.out).find(PassedOverLine(sandbox.FilePath("notes.txt"))))
      << alone.out;

  // A JSON reader learns of it as of a folder not searched.
  const ProgramResult json = sandbox.Run({"--json", PathForProgram(sandbox.FilePath("notes.txt"))});
  EXPECT_NE(std::string::npos, json.out.find("\"type\":\"skipped\"")) << json.out;
  EXPECT_NE(std::string::npos, json.out.find("\"why\":\"not a .wv file\"")) << json.out;
}

}  // namespace
