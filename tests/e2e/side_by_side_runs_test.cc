// A run checks its files side by side, as many at once as SONAUDIT_JOBS
// says (every processor without it), and still shows and reports them as a
// run of one job does, line for line and byte for byte.
#include <cstdlib>
#include <string>
#include <vector>

#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

ProgramResult RunWithJobs(const RunSandbox& sandbox, const std::string& jobs) {
  ProgramRun run = sandbox.RunSettings({PathForProgram(sandbox.Files())});
  run.environment.push_back("SONAUDIT_JOBS=" + jobs);
  return RunProgram(run);
}

// Two albums and a loose file: sound files of several lengths among files
// whose sum is wrong, that were cut short, that have a damaged block, that
// are no WavPack file at all, or that do not declare their length.
void WriteTree(const RunSandbox& sandbox) {
  struct File {
    const char* name;
    int64_t frames;
    StoredMd5 md5;
  } files[] = {
      {"Album A/01 long.wv", 441000, StoredMd5::Correct}, {"Album A/02 wrong sum.wv", 44100, StoredMd5::Wrong},
      {"Album A/03 cut.wv", 88200, StoredMd5::Correct},   {"Album A/04 short.wv", 4410, StoredMd5::Correct},
      {"Album B/05 damaged.wv", 88200, StoredMd5::Correct}, {"Album B/06 long.wv", 220500, StoredMd5::None},
      {"Album B/07 no length.wv", 44100, StoredMd5::Correct}, {"08 loose.wv", 8820, StoredMd5::Correct},
  };
  for (const File& file : files) {
    FixtureShape shape;
    shape.frames = file.frames;
    shape.md5 = file.md5;
    shape.lengthDeclared = std::string(file.name).find("no length") == std::string::npos;
    const std::string path = sandbox.FilePath(file.name);
    const size_t folder = path.rfind('/');
    ASSERT_EQ(0, system(("mkdir -p '" + path.substr(0, folder) + "'").c_str()));
    WriteWavpackFixture(path, shape);
  }
  TruncateFile(sandbox.FilePath("Album A/03 cut.wv"), FindBlocks(sandbox.FilePath("Album A/03 cut.wv"))[8].offset);
  DamageBlockAudio(sandbox.FilePath("Album B/05 damaged.wv"), 3);
  WriteWholeFile(sandbox.FilePath("Album B/04b not wavpack.wv"), std::string(5000, 'x'));
}

TEST(SideBySideRuns, LogAndReportAreThoseOfOneJob) {
  RunSandbox sandbox;
  WriteTree(sandbox);
  const std::string report = sandbox.FilePath("BadFiles.txt");

  const ProgramResult oneJob = RunWithJobs(sandbox, "1");
  ASSERT_EQ(1, oneJob.exitStatus) << oneJob.out << oneJob.err;  // bad files found
  const std::string oneJobReport = ReadWholeFile(report);
  ASSERT_NE(oneJobReport.find("02 wrong sum.wv" + ReportLineEnd() + "#   md5: "), std::string::npos) << oneJobReport;
  ASSERT_NE(oneJobReport.find("04b not wavpack.wv" + ReportLineEnd() + "# couldn't open"), std::string::npos) << oneJobReport;

  // Two jobs under Wine, where each is slow to start; four on Linux, more
  // than the machine may have.
  const std::string jobs = ProgramUnderTest().windows ? "2" : "4";
  const ProgramResult sideBySide = RunWithJobs(sandbox, jobs);
  ASSERT_EQ(oneJob.exitStatus, sideBySide.exitStatus) << sideBySide.out << sideBySide.err;
  EXPECT_EQ(ComparableLog(sideBySide.out), ComparableLog(oneJob.out));
  EXPECT_EQ(ReadWholeFile(report), oneJobReport);
  EXPECT_EQ(sideBySide.err, "");
}

// A value that is not a positive number is named once, after the banner,
// and the run goes on with every processor.
TEST(SideBySideRuns, SettingThatIsNoNumberIsNamedAndIgnored) {
  RunSandbox sandbox;
  FixtureShape shape;
  shape.frames = 4410;
  WriteWavpackFixture(sandbox.FilePath("a.wv"), shape);
  WriteWavpackFixture(sandbox.FilePath("b.wv"), shape);
  const ProgramResult run = RunWithJobs(sandbox, "many");
  ASSERT_EQ(0, run.exitStatus) << run.out << run.err;
  const std::string log = ComparableLog(run.out);
  const std::string notice = " .. SONAUDIT_JOBS='many' is not a positive number; ignored.\n";
  EXPECT_EQ(log.find(notice + " Locating all .wv files below "), 0u) << log;
  EXPECT_NE(log.find(" All files check out.\n"), std::string::npos) << log;
}

// One job is the run on one thread, call for call: no thread is started and
// nothing is asked about the processors. Two jobs start two threads.
TEST(SideBySideRuns, OneJobStartsNoThread) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "strace follows the Linux program";
  if (!OnPath("strace")) GTEST_SKIP() << "strace (scripts/install-deps.sh installs it) is not on PATH";
  RunSandbox sandbox;
  FixtureShape shape;
  shape.frames = 4410;
  for (const char* name : {"a.wv", "b.wv", "c.wv"}) WriteWavpackFixture(sandbox.FilePath(name), shape);
  const std::string trace = sandbox.Root() + "/trace";
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    ProgramRun run = sandbox.RunSettings({sandbox.Files()});
    run.environment.push_back(std::string("SONAUDIT_JOBS=") + jobs);
    TurnLeakCheckOff(&run);  // under strace
    std::vector<std::string> command = {"strace", "-f", "-qq", "-e", "trace=clone,clone3,openat", "-o", trace};
    command.insert(command.end(), ProgramUnderTest().command.begin(), ProgramUnderTest().command.end());
    const ProgramResult result = RunCommand(command, run);
    ASSERT_EQ(0, result.exitStatus) << result.out << result.err;
    const std::string calls = ReadWholeFile(trace);
    // Threads, not the helper processes a sanitizer's leak check clones.
    size_t threads = 0;
    for (size_t at = calls.find("CLONE_THREAD"); at != std::string::npos; at = calls.find("CLONE_THREAD", at + 1))
      ++threads;
    EXPECT_EQ(threads, std::string(jobs) == "1" ? 0u : 2u) << calls;
    EXPECT_EQ(calls.find("/proc/self/cgroup"), std::string::npos) << calls;  // the number was given
  }
}

}  // namespace
