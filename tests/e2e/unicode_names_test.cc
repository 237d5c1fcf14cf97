// Names in any script: Japanese, Greek, Cyrillic, accented Latin and an emoji
// beyond the Basic Multilingual Plane, in file names, folder names and the
// target itself. Every file is opened by its own name (its correction file
// too), listed and reported as it is named, in UTF-8; the order is that of
// unsigned bytes with only A-Z folded. On Windows (under Wine) no name may be
// lost to the ANSI code page on its way in or out.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

// One file of the tree: where it lies below the target, and what its check
// finds (no reasons: it passes).
struct NamedFile {
  std::string folder;  // below the target; empty: the target itself
  std::string name;
  std::vector<std::string> reasons;
};

std::vector<std::string> WrongSum(const WavpackFixture& fixture) {
  return {"  md5: " + fixture.storedMd5, " data: " + fixture.dataMd5, "Data didn't match stored MD5 hash."};
}

FixtureShape Shape(StoredMd5 md5, bool hybrid) {
  FixtureShape shape;
  shape.frames = 8820;
  shape.md5 = md5;
  if (hybrid) {
    shape.hybridBitsPerSample = 3;
    shape.writeCorrection = true;
  }
  return shape;
}

// Writes the file (and its correction file) and notes what its check finds.
NamedFile Place(const std::string& target, const std::string& folder, const std::string& name, StoredMd5 md5,
                bool hybrid = false) {
  const std::string where = folder.empty() ? target : target + "/" + folder;
  mkdir(where.c_str(), 0755);
  const WavpackFixture fixture = WriteWavpackFixture(where + "/" + name, Shape(md5, hybrid));
  return {folder, name, md5 == StoredMd5::Wrong ? WrongSum(fixture) : std::vector<std::string>{}};
}

struct ExpectedRun {
  std::string log;
  std::string report;
};

// The log from the folder headers to the summary, and the report, for files
// given in the order the program must check them.
ExpectedRun Expect(const std::vector<NamedFile>& files, const std::string& shownTarget) {
  ExpectedRun expected;
  std::string shownFolder;
  int bad = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string folder = files[i].folder.empty() ? shownTarget : shownTarget + Separator() + files[i].folder;
    if (folder != shownFolder) expected.log += "\n> " + folder + ":\n";
    shownFolder = folder;
    expected.log += ListingCounter(i + 1, files.size()) + files[i].name + "  ";
    if (files[i].reasons.empty()) {
      expected.log += "OK \n";
      continue;
    }
    ++bad;
    expected.log += "   \n";
    expected.report += folder + Separator() + files[i].name + ReportLineEnd();
    for (const std::string& reason : files[i].reasons) {
      expected.log += "\t\t" + reason + "\n";
      expected.report += "# " + reason + ReportLineEnd();
    }
  }
  expected.log += kRule;
  if (bad == 0) {
    expected.log += files.size() == 1 ? " File checks out.\n" : " All files check out.\n";
  } else {
    expected.log += "* " + std::to_string(bad) + (bad == 1 ? " file is bad.\n" : " files are bad.\n");
  }
  return expected;
}

// Runs the program on a folder holding these files (in the order the program
// must check them) and compares its log and its report with what they must be.
void ExpectFolderRun(const RunSandbox& sandbox, const std::string& target, const std::vector<NamedFile>& files) {
  const std::string shownTarget = PathForProgram(target);
  const ProgramResult result = sandbox.Run({shownTarget});
  const ExpectedRun expected = Expect(files, shownTarget);
  EXPECT_EQ(" Locating all .wv files below '" + shownTarget + "': \n .. " + std::to_string(files.size()) +
                " found.\n" + expected.log + ReportNotice(shownTarget + Separator() + "BadFiles.txt"),
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus);
  // UTF-8, without a byte-order mark: the first bytes are the first path's.
  EXPECT_EQ(expected.report, ReadWholeFile(target + "/BadFiles.txt"));
}

// The hybrid files with a wrong sum show that the correction file was found
// by its name too: without it a hybrid file is lossy and its sum unchecked.
TEST(UnicodeNames, EveryFileIsCheckedListedAndReportedByItsOwnName) {
  RunSandbox sandbox;
  const std::string target = sandbox.Files() + "/Музыка/Sammlung";
  ASSERT_EQ(0, mkdir((sandbox.Files() + "/Музыка").c_str(), 0755));
  ASSERT_EQ(0, mkdir(target.c_str(), 0755));
  const std::string subfolder = "Künstler 日本の音楽";

  // In the order of the log: the subfolder's files first; within a folder by
  // unsigned bytes, A-Z folded, so ASCII before every other script.
  const std::vector<NamedFile> files = {
      Place(target, subfolder, "bad.wv", StoredMd5::Wrong),
      Place(target, subfolder, "Café.wv", StoredMd5::Correct),
      Place(target, "", "Données abîmées.wv", StoredMd5::Wrong),
      Place(target, "", "Ελληνικά.wv", StoredMd5::Correct),
      Place(target, "", "ハイブリッド 誤り.wv", StoredMd5::Wrong, true),
      Place(target, "", "ハイブリッド 🎵.wv", StoredMd5::Correct, true),
      Place(target, "", "日本語の歌.wv", StoredMd5::Correct),
      Place(target, "", "🎵 Song.wv", StoredMd5::Correct),
  };
  ExpectFolderRun(sandbox, target, files);
}

// What the folder menu does: the clicked folder, named in Japanese, is the
// target. It is checked, and its report written in it; the parent's report
// is left alone.
TEST(UnicodeNames, AFolderNamedInAnotherScriptIsTheTargetItself) {
  RunSandbox sandbox;
  const std::string target = sandbox.Files() + "/日本の音楽";
  ASSERT_EQ(0, mkdir(target.c_str(), 0755));
  WriteWholeFile(sandbox.Files() + "/BadFiles.txt", "the parent's own report\r\n");
  ExpectFolderRun(sandbox, target, {Place(target, "", "壊れた.wv", StoredMd5::Wrong)});
  EXPECT_EQ("the parent's own report\r\n", ReadWholeFile(sandbox.Files() + "/BadFiles.txt"));
}

// A single file: its report goes to the temporary folder, with its name whole.
TEST(UnicodeNames, ASingleFileIsCheckedByItsOwnName) {
  RunSandbox sandbox;
  const std::vector<NamedFile> files = {Place(sandbox.Files(), "", "Ελληνικά 🎵.wv", StoredMd5::Wrong)};
  const std::string shownFile = PathForProgram(sandbox.FilePath(files[0].name));
  const ProgramResult result = sandbox.Run({shownFile});
  const ExpectedRun expected = Expect(files, PathForProgram(sandbox.Files()));
  EXPECT_EQ(" Checking file:\n" + expected.log + ReportNotice(PathForProgram(sandbox.ReportPath())),
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(expected.report, ReadWholeFile(sandbox.ReportPath()));
}

// A file named in Japanese whose path has 259 characters (some 700 bytes of
// UTF-8), the most a plain Windows path holds, or one more, is taken whole as
// the target and checked, never cut.
TEST(UnicodeNames, APathOfManyBytesIsTakenWhole) {
  for (size_t characters : {259u, 260u}) {
    SCOPED_TRACE(characters);
    RunSandbox sandbox;
    const std::string shownFolder = PathForProgram(sandbox.Files());
    // Folders of 60 characters of three bytes each (within any name limit),
    // then the file's name of what is left, ".wv" included.
    size_t left = characters - shownFolder.size() - 1;
    std::string relative;
    while (left > 64) {
      std::string name;
      for (int i = 0; i < 60; ++i) name += "音";
      relative += name;
      ASSERT_EQ(0, mkdir((sandbox.Files() + "/" + relative).c_str(), 0755));
      relative += "/";
      left -= 61;
    }
    for (size_t i = 0; i + 3 < left; ++i) relative += "歌";
    relative += ".wv";
    Place(sandbox.Files(), "", relative, StoredMd5::Correct);
    // Built by hand: winepath cuts a path this long.
    std::string shownFile = shownFolder + Separator() + relative;
    std::replace(shownFile.begin(), shownFile.end(), '/', Separator());

    const ProgramResult result = sandbox.Run({shownFile});
    const size_t separator = shownFile.rfind(Separator());
    EXPECT_EQ(" Checking file:\n\n> " + shownFile.substr(0, separator) + ":\n" + ListingCounter(1, 1) +
                  shownFile.substr(separator + 1) + "  OK \n" + kRule + " File checks out.\n",
              ComparableLog(result.out))
        << result.err;
    EXPECT_EQ(0, result.exitStatus);
  }
}

}  // namespace
