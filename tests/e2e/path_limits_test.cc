// No path is ever cut, and no target runs away. Targets and temporary
// folders whose paths straddle every buffer size the program has ever used
// (and PATH_MAX) are checked with a decoy file planted wherever a cut path
// would land; afterwards the whole tree must be as it was, plus the report
// where it belongs. Also: an empty argument names nothing, and a pseudo file
// system named as the target is skipped like one met in a search.
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "common/deep_folder.h"
#include "common/scratch_folder.h"
#include "common/tree_snapshot.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

using Tree = std::map<std::string, std::string>;

// Every length at which some buffer could once have cut a path: the Windows
// path buffer, the formatting buffers, PATH_MAX.
const size_t kCuts[] = {259, 260, 1023, 1024, 2047, 2048, 4095, 4096};

bool OnWindows() { return ProgramUnderTest().windows; }

// Folder names below top that make a path of exactly `length` bytes.
std::vector<std::string> NamesForLength(const std::string& top, size_t length) {
  std::vector<std::string> names;
  size_t have = top.size();
  while (have < length) {
    // Each name costs its '/' too; the last two share what is left, so that
    // none is empty and none passes NAME_MAX.
    const size_t left = length - have - 1;
    const size_t size = left <= 200 ? left : left <= 400 ? left / 2 : 200;
    std::string name = "level" + std::to_string(names.size()) + "-";
    name.resize(size, 'n');
    if (size < 8) name = std::string(size, 'n');
    names.push_back(name);
    have += 1 + size;
  }
  return names;
}

// Every path that one of the cuts makes of `path`, where a file could stand
// below top: not top's own ancestors, not a folder of the path itself.
std::vector<std::string> CutsBelow(const std::string& top, const std::string& path) {
  std::vector<std::string> cuts;
  for (size_t cut : kCuts) {
    if (cut <= top.size() + 1 || cut >= path.size()) continue;
    if (path[cut - 1] == '/' || path[cut] == '/') continue;  // a folder of the path, or its separator
    cuts.push_back(path.substr(0, cut));
  }
  return cuts;
}

// Plants a decoy file at each cut form of path below top.
void PlantDecoys(const std::string& top, const std::string& path) {
  for (const std::string& cut : CutsBelow(top, path)) {
    std::vector<std::string> folders;
    const std::string relative = cut.substr(top.size() + 1);
    size_t start = 0;
    for (size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1)
      folders.push_back(relative.substr(start, slash - start));
    DeepFolder(top, folders).Write(relative.substr(start), "a decoy at " + std::to_string(cut.size()) + " bytes\n");
  }
}

struct Fixtures {
  std::string good;
  WavpackFixture wrong;
  std::string wrongBytes;
};

const Fixtures& TestFiles() {
  static ScratchFolder workshop;
  static const Fixtures files = [] {
    FixtureShape shape;
    shape.frames = 4410;
    Fixtures made;
    made.good = ReadWholeFile(WriteWavpackFixture(workshop.Path() + "/good.wv", shape).path);
    shape.md5 = StoredMd5::Wrong;
    made.wrong = WriteWavpackFixture(workshop.Path() + "/wrong.wv", shape);
    made.wrongBytes = ReadWholeFile(made.wrong.path);
    return made;
  }();
  return files;
}

std::vector<std::string> WrongSumReasons() {
  return {"  md5: " + TestFiles().wrong.storedMd5, " data: " + TestFiles().wrong.dataMd5,
          "Data didn't match stored MD5 hash."};
}

// The listing of one file and its verdict, as the log shows it.
std::string Listing(size_t number, size_t total, const std::string& name, bool good) {
  std::string line = ListingCounter(number, total) + name + "  ";
  if (good) return line + "OK \n";
  line += "   \n";
  for (const std::string& reason : WrongSumReasons()) line += "\t\t" + reason + "\n";
  return line;
}

std::string ReportEntry(const std::string& path) {
  std::string entry = path + ReportLineEnd();
  for (const std::string& reason : WrongSumReasons()) entry += "# " + reason + ReportLineEnd();
  return entry;
}

// ---- A long target: the report beside it, whole -----------------------------

class LongTarget : public testing::TestWithParam<size_t> {};

TEST_P(LongTarget, ReportLandsBesideTheTargetAndNowhereElse) {
  if (OnWindows()) GTEST_SKIP() << "PATH_MAX is Linux's limit";
  const size_t length = GetParam();
  for (bool withBadFile : {false, true}) {
    SCOPED_TRACE(withBadFile ? "a bad file" : "all good");
    RunSandbox sandbox;
    const std::string top = sandbox.Files();
    DeepFolder target(top, NamesForLength(top, length));
    ASSERT_EQ(length, target.Path().size());
    const std::string report = target.Path() + "/BadFiles.txt";
    target.Write("a.wv", TestFiles().good);
    if (withBadFile) target.Write("b.wv", TestFiles().wrongBytes);
    PlantDecoys(top, report);
    Tree expected = SnapshotTree(top);

    const ProgramResult result = sandbox.Run({target.Path()});

    const size_t count = withBadFile ? 2 : 1;
    std::string log = " Locating all .wv files below '" + target.Path() + "': \n .. " + std::to_string(count) +
                      " found.\n\n> " + target.Path() + ":\n" + Listing(1, count, "a.wv", true);
    if (withBadFile) {
      log += Listing(2, count, "b.wv", false) + kRule + "* 1 file is bad.\n" + ReportNotice(report);
      expected[report.substr(top.size() + 1)] = ReportEntry(target.Path() + "/b.wv");
    } else {
      log += std::string(kRule) + " File checks out.\n";
    }
    EXPECT_EQ(log, ComparableLog(result.out)) << result.err;
    EXPECT_EQ(withBadFile ? kProblemsFoundStatus : 0, result.exitStatus);
    EXPECT_EQ(expected, SnapshotTree(top)) << "every decoy as it was, the report only where it belongs";
    EXPECT_EQ(Tree{}, SnapshotTree(sandbox.Temp())) << "no fallback report";
  }
}

// Around each cut a formatting buffer once made (report paths of 2,047 and
// 2,048 bytes and the target itself there), around PATH_MAX (a report path of
// 4,095 bytes opens as it is, one of 4,096 through its folder), and beyond.
INSTANTIATE_TEST_SUITE_P(PathLimits, LongTarget,
                         testing::Values(2033, 2034, 2035, 2046, 2047, 2048, 2049, 4081, 4082, 4083, 4094, 4095,
                                         4096, 4200),
                         [](const testing::TestParamInfo<size_t>& info) { return std::to_string(info.param); });

// Without an argument the current folder is the target, however deep.
TEST(PathLimits, CurrentFolderDeeperThanPathMaxIsTakenWhole) {
  if (OnWindows()) GTEST_SKIP() << "PATH_MAX is Linux's limit";
  RunSandbox sandbox;
  DeepFolder target(sandbox.Files(), NamesForLength(sandbox.Files(), 5000));
  target.Write("b.wv", TestFiles().wrongBytes);
  const std::string report = target.Path() + "/BadFiles.txt";

  // The program starts in the test's own current folder; a path that long
  // cannot be entered by name.
  const int here = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(here, 0);
  target.MakeCurrent();
  const ProgramResult result = sandbox.Run({});
  ASSERT_EQ(0, fchdir(here));
  close(here);

  EXPECT_EQ(" Locating all .wv files below '" + target.Path() + "': \n .. 1 found.\n\n> " + target.Path() + ":\n" +
                Listing(1, 1, "b.wv", false) + kRule + "* 1 file is bad.\n" + ReportNotice(report),
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus);
  EXPECT_EQ(ReportEntry(target.Path() + "/b.wv"), target.Read("BadFiles.txt"));
}

// ---- A long temporary folder: every fallback name whole ---------------------

class LongTemporaryFolder : public testing::TestWithParam<size_t> {};

// TEMP_BadFiles.txt and TEMP_BadFiles-0.txt are taken, so a bad file's
// report goes to TEMP_BadFiles-1.txt. Cut at one length, every numbered name
// was once the same text, and the search for a free one never ended.
TEST_P(LongTemporaryFolder, FallbackNamesAreWholeAndTheSearchEnds) {
  if (OnWindows()) GTEST_SKIP() << "PATH_MAX is Linux's limit";
  const size_t length = GetParam();
  for (bool good : {true, false}) {
    SCOPED_TRACE(good ? "a good file" : "a bad file");
    RunSandbox sandbox;
    ScratchFolder tempTop;
    DeepFolder temp(tempTop.Path(), NamesForLength(tempTop.Path(), length));
    ASSERT_EQ(length, temp.Path().size());
    temp.Write("TEMP_BadFiles.txt", "an earlier report\r\n");
    temp.Write("TEMP_BadFiles-0.txt", "another\r\n");
    for (const char* name : {"TEMP_BadFiles.txt", "TEMP_BadFiles-0.txt", "TEMP_BadFiles-1.txt", "TEMP_BadFiles-2.txt"})
      PlantDecoys(tempTop.Path(), temp.Path() + "/" + name);
    const std::string file = sandbox.FilePath("a.wv");
    WriteWholeFile(file, good ? TestFiles().good : TestFiles().wrongBytes);
    Tree expected = SnapshotTree(tempTop.Path());

    ProgramRun run = sandbox.RunSettings({file});
    for (std::string& setting : run.environment)
      if (setting.compare(0, 7, "TMPDIR=") == 0) setting = "TMPDIR=" + temp.Path();
    run.timeoutSeconds = 60;  // a run that hunts for a name for ever fails here
    const ProgramResult result = RunProgram(run);
    ASSERT_FALSE(result.timedOut);

    const std::string report = temp.Path() + "/TEMP_BadFiles-1.txt";
    std::string log = " Checking file:\n\n> " + sandbox.Files() + ":\n" + Listing(1, 1, "a.wv", good) + kRule;
    if (good) {
      log += " File checks out.\n";
    } else {
      log += "* 1 file is bad.\n" + ReportNotice(report);
      expected[report.substr(tempTop.Path().size() + 1)] = ReportEntry(file);
    }
    EXPECT_EQ(log, ComparableLog(result.out)) << result.err;
    EXPECT_EQ(good ? 0 : kProblemsFoundStatus, result.exitStatus);
    EXPECT_EQ(expected, SnapshotTree(tempTop.Path()));
    EXPECT_EQ(std::vector<std::string>{"a.wv"}, ScratchFolder::NamesIn(sandbox.Files()));
  }
}

// The fallback names straddle 2,047 bytes (TEMP_BadFiles.txt ends at 2,046,
// 2,047 or 2,048; the numbered names cross it), the base name itself passes
// it, and the names pass PATH_MAX.
INSTANTIATE_TEST_SUITE_P(PathLimits, LongTemporaryFolder,
                         testing::Values(2028, 2029, 2030, 2031, 2033, 2040, 4076, 4077, 4078, 4090, 4200),
                         [](const testing::TestParamInfo<size_t>& info) { return std::to_string(info.param); });

// ---- Targets that name nothing, or nothing to search ------------------------

// An unset shell variable ("$DIR") gives an empty argument. It names nothing;
// taken as the root it would search the whole machine.
TEST(PathLimits, EmptyArgumentIsAnInvalidPath) {
  RunSandbox sandbox;
  ProgramRun run = sandbox.RunSettings({""});
  run.workingFolder = sandbox.Files();
  WriteWholeFile(sandbox.FilePath("a.wv"), TestFiles().good);
  const ProgramResult result = RunProgram(run);
  EXPECT_EQ("Invalid path ''\n", ComparableLog(result.out)) << result.err;
  EXPECT_EQ(kAbortStatus, result.exitStatus);
  EXPECT_EQ(std::vector<std::string>{"a.wv"}, ScratchFolder::NamesIn(sandbox.Files()));
  EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(sandbox.Temp()));
}

// A pseudo file system is a system folder whether the search meets it below
// "/" or the user names it, or a folder inside it.
TEST(PathLimits, PseudoFileSystemTargetsAreSkipped) {
  if (OnWindows()) GTEST_SKIP() << "pseudo file systems are a Linux case";
  struct Case {
    const char* target;
    const char* locating;
  } cases[] = {
      {"/proc", " Locating all .wv files on drive /proc "},
      {"/proc/self", " Locating all .wv files below '/proc/self': "},
      {"/proc/self/fd", " Locating all .wv files below '/proc/self/fd': "},
      {"/sys/kernel", " Locating all .wv files below '/sys/kernel': "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    if (access(c.target, F_OK) != 0) continue;  // a machine without sysfs
    RunSandbox sandbox;
    const ProgramResult result = sandbox.Run({c.target});
    EXPECT_EQ(std::string(c.locating) + "\n .. system path, skipping.\n", ComparableLog(result.out)) << result.err;
    EXPECT_EQ(kNothingCheckedStatus, result.exitStatus);
    EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(sandbox.Temp()));
  }
}

}  // namespace
