// One file reached by two names, and different files that look alike: a
// second name of a .wv file is one check with the first only when the same
// correction file stands beside both, and a file system that numbers its
// entries alike drops nothing given by name or as a search's top.
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/ram_disk.h"
#include "common/wavpack_fixture.h"
#include "e2e/failing_disk.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

FixtureShape HybridPair() {
  FixtureShape shape;
  shape.hybridBitsPerSample = 3;
  shape.writeCorrection = true;
  shape.md5 = StoredMd5::None;
  return shape;
}

// How d2/x.wv is a second name of d1/x.wv.
enum class SecondName { HardLink, SymbolicLink };

void MakeSecondName(SecondName kind, const std::string& from, const std::string& to) {
  if (kind == SecondName::HardLink) {
    ASSERT_EQ(0, link(from.c_str(), to.c_str())) << to;
  } else {
    ASSERT_EQ(0, symlink(from.c_str(), to.c_str())) << to;
  }
}

// The run's figures that tell how many files were checked and how many failed.
struct Tally {
  int checked;
  int bad;
};

Tally TallyOf(const ProgramResult& result) {
  const std::string log = ComparableLog(result.out);
  Tally tally{0, 0};
  for (size_t at = log.find("  x.wv  "); at != std::string::npos; at = log.find("  x.wv  ", at + 1)) ++tally.checked;
  for (const char* name : {"  good.wv  ", "  cut.wv  "})
    for (size_t at = log.find(name); at != std::string::npos; at = log.find(name, at + 1)) ++tally.checked;
  if (log.find("\n* 1 file is bad.\n") != std::string::npos) tally.bad = 1;
  if (log.find("\n* 2 files are bad.\n") != std::string::npos) tally.bad = 2;
  return tally;
}

// A sound file, and one cut at a block boundary that has no sum to tell:
// only its declared length shows the cut.
void WriteGoodAndCut(const std::string& good, const std::string& cut) {
  FixtureShape shape;
  shape.md5 = StoredMd5::None;
  WriteWavpackFixture(good, shape);
  WriteWavpackFixture(cut, shape);
  TruncateFile(cut, FindBlocks(cut)[5].offset);
}

// Both files of WriteGoodAndCut checked, the cut one bad, nothing passed
// over as already searched.
void ExpectBothCheckedAndTheCutOneBad(const ProgramResult& result) {
  const Tally tally = TallyOf(result);
  EXPECT_EQ(2, tally.checked) << result.out;
  EXPECT_EQ(1, tally.bad) << result.out;
  EXPECT_EQ(std::string::npos, result.out.find("already searched")) << result.out;
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus) << result.out;
}

struct LinkCase {
  const char* name;
  SecondName kind;
  std::vector<std::string> arguments;  // relative to the sandbox's files
};

void PrintTo(const LinkCase& linkCase, std::ostream* out) { *out << linkCase.name; }

// d1/x.wv and its correction file are whole; d2/x.wv is a second name of
// d1/x.wv beside a correction file of its own that was cut. However the two
// are given, both pairs are checked and the cut one fails.
class PairsUnderSecondNames : public testing::TestWithParam<LinkCase> {};

TEST_P(PairsUnderSecondNames, EachPairIsChecked) {
  if (GetParam().kind == SecondName::SymbolicLink && ProgramUnderTest().windows)
    GTEST_SKIP() << "Wine shows a symbolic link on the Linux disk as the file it leads to";
  RunSandbox sandbox;
  const std::string d1 = sandbox.FilePath("d1");
  const std::string d2 = sandbox.FilePath("d2");
  ASSERT_EQ(0, mkdir(d1.c_str(), 0755));
  ASSERT_EQ(0, mkdir(d2.c_str(), 0755));
  const WavpackFixture pair = WriteWavpackFixture(d1 + "/x.wv", HybridPair());
  MakeSecondName(GetParam().kind, pair.path, d2 + "/x.wv");
  WriteWholeFile(d2 + "/x.wvc", ReadWholeFile(pair.correctionPath).substr(0, 3000));

  std::vector<std::string> arguments;
  for (const std::string& argument : GetParam().arguments) arguments.push_back(PathForProgram(sandbox.FilePath(argument)));
  const ProgramResult result = sandbox.Run(arguments);
  const Tally tally = TallyOf(result);
  EXPECT_EQ(2, tally.checked) << result.out;
  EXPECT_EQ(1, tally.bad) << result.out;
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus) << result.out;

  // The same correction file beside both names: one check.
  unlink((d2 + "/x.wvc").c_str());
  MakeSecondName(GetParam().kind, pair.correctionPath, d2 + "/x.wvc");
  const ProgramResult once = sandbox.Run(arguments);
  if (GetParam().arguments.back() == "d2/x.wv") {
    EXPECT_EQ(1, TallyOf(once).checked) << once.out;
  }
  EXPECT_EQ(0, once.exitStatus) << once.out;
}

const LinkCase kLinkCases[] = {
    {"HardLinkGivenAsFiles", SecondName::HardLink, {"d1/x.wv", "d2/x.wv"}},
    {"HardLinkGivenAsFileAndFolder", SecondName::HardLink, {"d1/x.wv", "d2"}},
    {"HardLinkGivenAsFolders", SecondName::HardLink, {"d1", "d2"}},
    {"SymbolicLinkGivenAsFiles", SecondName::SymbolicLink, {"d1/x.wv", "d2/x.wv"}},
    {"SymbolicLinkGivenAsFileAndFolder", SecondName::SymbolicLink, {"d1/x.wv", "d2"}},
    {"SymbolicLinkGivenAsFolders", SecondName::SymbolicLink, {"d1", "d2"}},
};

INSTANTIATE_TEST_SUITE_P(SecondNames, PairsUnderSecondNames, testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

// A FUSE file system that gives every entry inode number 1: the files given
// by name, the folders given as searches' tops and both together are all
// checked, none named as already searched, and the cut file fails.
TEST(SecondNames, AFileSystemThatNumbersEverythingAlikeDropsNothing) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the failing disk is a Linux file system";
  RunSandbox sandbox;
  const std::string source = sandbox.Files();
  for (const char* folder : {"/A", "/B"}) ASSERT_EQ(0, mkdir((source + folder).c_str(), 0755));
  WriteGoodAndCut(source + "/A/good.wv", source + "/B/cut.wv");
  FailingDisk disk(source, {FailingDisk::OneInode()});
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  const std::string m = disk.MountPoint();
  struct stat good, bad;
  ASSERT_EQ(0, stat((m + "/A/good.wv").c_str(), &good));
  ASSERT_EQ(0, stat((m + "/B/cut.wv").c_str(), &bad));
  ASSERT_EQ(good.st_ino, bad.st_ino) << "the disk should number its entries alike";

  const std::vector<std::vector<std::string>> forms = {
      {m + "/A/good.wv", m + "/B/cut.wv"}, {m + "/A", m + "/B"}, {m + "/A/good.wv", m + "/B"}};
  for (const std::vector<std::string>& arguments : forms) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    ProgramRun run = sandbox.RunSettings(arguments);
    run.timeoutSeconds = 60;
    const ProgramResult result = RunProgram(run);
    ASSERT_FALSE(result.timedOut);
    ExpectBothCheckedAndTheCutOneBad(result);
  }
}

// Two RAM disks side by side, each holding one file made first: their tops
// and their files bear the same inode numbers. Under Wine, which gives
// drives without a letter serial 0, they look alike in every way Windows
// tells files apart; each top and each file given is still checked.
TEST(SecondNames, TwoDrivesThatLookAlikeAreBothChecked) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting two small tmpfs needs root";
  RunSandbox sandbox;
  const std::string one = sandbox.FilePath("A");
  const std::string two = sandbox.FilePath("B");
  ASSERT_EQ(0, mkdir(one.c_str(), 0755));
  ASSERT_EQ(0, mkdir(two.c_str(), 0755));
  TmpfsMount first(one, 1 << 20);
  TmpfsMount second(two, 1 << 20);
  if (!first.Mounted() || !second.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << first.Error() << second.Error();
  WriteGoodAndCut(one + "/good.wv", two + "/cut.wv");
  struct stat good, bad, top1, top2;
  ASSERT_EQ(0, stat((one + "/good.wv").c_str(), &good));
  ASSERT_EQ(0, stat((two + "/cut.wv").c_str(), &bad));
  ASSERT_EQ(0, stat(one.c_str(), &top1));
  ASSERT_EQ(0, stat(two.c_str(), &top2));
  ASSERT_EQ(top1.st_ino, top2.st_ino) << "the two tops should look alike";
  if (good.st_ino != bad.st_ino) GTEST_SKIP() << "this kernel numbers the two disks' files apart";

  const std::vector<std::vector<std::string>> forms = {{one + "/good.wv", two + "/cut.wv"}, {one, two}};
  for (const std::vector<std::string>& form : forms) {
    std::vector<std::string> arguments;
    for (const std::string& path : form) arguments.push_back(PathForProgram(path));
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    const ProgramResult result = sandbox.Run(arguments);
    ExpectBothCheckedAndTheCutOneBad(result);
  }
}

}  // namespace
