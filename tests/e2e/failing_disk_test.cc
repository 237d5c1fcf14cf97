// Reading a failing disk, and the files the program must open with care: a
// read the disk fails is named as one, with the byte it began at and the
// system's message; a file the system will not open gets the system's
// reason; pipes never make the run wait; the correction file is found in any
// letter case.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/ram_disk.h"
#include "common/wavpack_fixture.h"
#include "e2e/failing_disk.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

const char kIoError[] = "Input/output error";

std::string ReadError(const std::string& grouped, const char* message) {
  return "disk read error at byte " + grouped + " (\"" + message + "\").";
}

// 100,000 frames in blocks of 4,410: 23 blocks, the middle ones far beyond
// the first 4,096 bytes the check looks at before the library.
FixtureShape LongShape() { return ShapeOf(2, 16, 2, 100000); }

std::string Grouped(uint64_t number) {
  std::string digits = std::to_string(number);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

// One file's line and reason as a folder run prints them.
std::string FaultLine(size_t number, size_t total, const std::string& name, const std::string& reason) {
  return ListingCounter(number, total) + name + "     \n\t\t" + reason + "\n";
}

// Whether the thread that started a process has ended, as /proc tells: a
// process whose other threads are blocked in the system (a read the disk
// holds) stays until they return, its first thread a zombie.
bool FirstThreadEnded(int processId) {
  const std::string id = std::to_string(processId);
  const std::string stat = ReadWholeFile("/proc/" + id + "/task/" + id + "/stat");
  const size_t state = stat.rfind(") ");
  return state == std::string::npos || state + 2 >= stat.size() || stat[state + 2] == 'Z' || stat[state + 2] == 'X';
}

// A failed report write with several jobs aborts at once, even while other
// checks are stuck in reads that never return (a dying disk): the program's
// own thread prints the abort and ends, and the process's end ends the rest
// once their reads return, which the disk lets them do only then. The
// report, which holds no entry, is removed. The bad file and the report lie
// on a full RAM disk; the hung files on the failing disk, through a link
// (the disk serves one read at a time, so every read of it waits behind
// the one it holds).
TEST(FailingDisk, AFailedReportWriteDoesNotWaitForAHungRead) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the failing disk is a Linux file system";
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs for the full disk needs root";
  RunSandbox sandbox;
  const std::string source = sandbox.Files();
  std::vector<std::string> rules;
  for (const char* name : {"b-hung.wv", "c-hung.wv", "d-hung.wv"}) {
    const uint64_t size = ReadWholeFile(WriteWavpackFixture(source + "/" + name, LongShape()).path).size();
    rules.push_back(FailingDisk::HeldBytes(name, 32768, size));
  }
  FailingDisk disk(source, rules);
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  const std::string volume = sandbox.Root() + "/volume";
  ASSERT_EQ(0, mkdir(volume.c_str(), 0755));
  TmpfsMount full(volume, 1 << 20);
  if (!full.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs at " << volume << " (" << full.Error() << ")";
  const std::string target = volume + "/music";
  ASSERT_EQ(0, mkdir(target.c_str(), 0755));
  FixtureShape longBad = LongShape();
  longBad.md5 = StoredMd5::Wrong;
  // Made last, so that the RAM disk lists it first and its file is shown
  // first.
  ASSERT_EQ(0, symlink(disk.MountPoint().c_str(), (target + "/hung").c_str()));
  ASSERT_EQ(0, mkdir((target + "/bad").c_str(), 0755));
  WriteWavpackFixture(target + "/bad/a-bad.wv", longBad);
  LeaveFreePages(volume, 0);
  if (testing::Test::HasFatalFailure()) return;

  ProgramRun run = sandbox.RunSettings({target});
  run.environment.push_back("SONAUDIT_JOBS=4");
  // The temporary folder is full too, so that the report, moved there from
  // the full drive, fails there.
  for (std::string& setting : run.environment)
    if (setting.compare(0, 7, "TMPDIR=") == 0) setting = "TMPDIR=" + volume;
  run.timeoutSeconds = 60;
  TurnLeakCheckOff(&run);  // it would wait at the end for the held threads
  std::atomic<bool> runEnded{false};
  std::atomic<bool> releasedAtTheBound{false};
  std::thread watcher;
  run.started = [&](int processId) {
    watcher = std::thread([&, processId] {
      // Bounded, so that a run that waits for its checks still ends.
      const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(50);
      while (!runEnded && !FirstThreadEnded(processId)) {
        if (std::chrono::steady_clock::now() > bound) {
          releasedAtTheBound = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      disk.ReleaseHeldReads();
    });
  };
  const ProgramResult result = RunProgram(run);
  runEnded = true;
  if (watcher.joinable()) watcher.join();
  EXPECT_FALSE(releasedAtTheBound) << "the abort waited for the checks held in their reads\n" << result.out;
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(kAbortStatus, result.exitStatus);
  const std::string abort =
      "\nError writing to '" + volume + "/TEMP_BadFiles.txt' (\"No space left on device\")\n... aborting.\n";
  const std::string log = ComparableLog(result.out);
  ASSERT_GE(log.size(), abort.size()) << log;
  EXPECT_EQ(log.substr(log.size() - abort.size()), abort) << log;
  EXPECT_NE(log.find(ListingCounter(1, 4) + "a-bad.wv     \n\t\t  md5: "), std::string::npos)
      << "the file's reasons come first: " << log;
  struct stat status;
  EXPECT_NE(0, lstat((target + "/BadFiles.txt").c_str(), &status)) << "a report without an entry is left";
  EXPECT_NE(0, lstat((volume + "/TEMP_BadFiles.txt").c_str(), &status)) << "a report without an entry is left";
}

TEST(FailingDisk, AReadTheDiskFailsIsNamedAsOne) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the failing disk is a Linux file system";
  RunSandbox sandbox;
  const std::string source = sandbox.Files();
  WriteWavpackFixture(source + "/a-middle.wv", LongShape());
  WriteWavpackFixture(source + "/b-head.wv", LongShape());
  WriteWavpackFixture(source + "/c-good.wv", LongShape());
  // A few bytes in the middle of a block: the library reads the block's
  // header, then fails the read of its body, which began 32 bytes on; the
  // fault is named at the first 512-byte sector that fails on its own.
  const std::vector<BlockSpan> blocks = FindBlocks(source + "/a-middle.wv");
  const BlockSpan middle = blocks[blocks.size() / 2];
  const uint64_t faulty = middle.offset + middle.size / 2;
  ASSERT_GT(faulty / 512 * 512, middle.offset + 32);
  FailingDisk disk(source, {FailingDisk::FailedBytes("a-middle.wv", faulty, faulty + 10),
                            FailingDisk::FailedBytes("b-head.wv", 0, 16)});
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  const std::string t = disk.MountPoint();

  ProgramRun run = sandbox.RunSettings({t});
  run.timeoutSeconds = 60;
  ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut);

  const std::string middleReason = ReadError(Grouped(faulty / 512 * 512), kIoError);
  const std::string headReason = ReadError("0", kIoError);
  // The disk is a drive of its own, mounted read-only: the report goes to
  // the temporary folder.
  EXPECT_EQ(" Locating all .wv files on drive " + t + " \n .. 3 found.\n\n> " + t + ":\n" +
                FaultLine(1, 3, "a-middle.wv", middleReason) + FaultLine(2, 3, "b-head.wv", headReason) +
                ListingCounter(3, 3) + "c-good.wv  OK \n" + kRule + "* 2 files are bad.\n" +
                ReportNotice(sandbox.ReportPath()),
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus);
  EXPECT_EQ(t + "/a-middle.wv" + ReportLineEnd() + "# " + middleReason + ReportLineEnd() + t + "/b-head.wv" + ReportLineEnd() + "# " + headReason + ReportLineEnd(),
            ReadWholeFile(sandbox.ReportPath()));
}

// The correction file's reads fail as the file's do, and are named so.
TEST(FailingDisk, AReadOfTheCorrectionFileIsNamedAsOne) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the failing disk is a Linux file system";
  RunSandbox sandbox;
  const std::string source = sandbox.Files();
  FixtureShape shape = LongShape();
  shape.hybridBitsPerSample = 3;
  shape.writeCorrection = true;
  const WavpackFixture fixture = WriteWavpackFixture(source + "/hybrid.wv", shape);
  const std::vector<BlockSpan> blocks = FindBlocks(fixture.correctionPath);
  const BlockSpan middle = blocks[blocks.size() / 2];
  FailingDisk disk(source, {FailingDisk::FailedBytes("hybrid.wvc", middle.offset + 40, middle.offset + 41)});
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  const std::string file = disk.MountPoint() + "/hybrid.wv";

  ProgramResult result = sandbox.Run({file});
  ASSERT_FALSE(result.timedOut);
  // The start of the failing sector, though the read began inside it.
  const uint64_t failingSector = (middle.offset + 40) / 512 * 512;
  const std::string reason = "disk read error at byte " + Grouped(failingSector) +
                             " of the correction file (\"Input/output error\").";
  EXPECT_EQ(" Checking file:\n\n> " + disk.MountPoint() + ":\n" + FaultLine(1, 1, "hybrid.wv", reason) + kRule +
                "* 1 file is bad.\n" + ReportNotice(sandbox.ReportPath()),
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(file + ReportLineEnd() + "# " + reason + ReportLineEnd(), ReadWholeFile(sandbox.ReportPath()));
}

// A folder whose listing the disk fails, or which the disk cannot even look
// at (on a disk that lists no entry types), is never passed over in silence:
// it is named after the count, reported before the files, and summed up; the
// files that could be read are still checked, and the verdict is not green.
TEST(FailingDisk, AFolderTheDiskCannotListOrExamineIsNamed) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the failing disk is a Linux file system";
  for (const std::string& rule : {FailingDisk::FailedListing("album"), FailingDisk::FailedStatus("album")}) {
    SCOPED_TRACE(rule);
    RunSandbox sandbox;
    const std::string source = sandbox.Files();
    ASSERT_EQ(0, mkdir((source + "/album").c_str(), 0755));
    FixtureShape damaged = LongShape();
    damaged.md5 = StoredMd5::Wrong;
    WriteWavpackFixture(source + "/album/hidden.wv", damaged);
    WriteWavpackFixture(source + "/good.wv", LongShape());
    FailingDisk disk(source, {rule});
    if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
    const std::string t = disk.MountPoint();

    ProgramRun run = sandbox.RunSettings({t});
    run.timeoutSeconds = 60;
    const ProgramResult result = RunProgram(run);
    ASSERT_FALSE(result.timedOut);

    const std::string folderLine = " .. couldn't read folder '" + t + "/album' (\"" + kIoError + "\").\n";
    EXPECT_EQ(" Locating all .wv files on drive " + t + " \n .. 1 found.\n" + folderLine + "\n> " + t + ":\n" +
                  ListingCounter(1, 1) + "good.wv  OK \n" + kRule + " The file found checks out.\n" +
                  "* 1 folder couldn't be read.\n" + ReportNotice(sandbox.ReportPath()),
              ComparableLog(result.out))
        << result.err;
    EXPECT_EQ(kProblemsFoundStatus, result.exitStatus);
    EXPECT_EQ(t + "/album" + ReportLineEnd() + "# couldn't read folder (\"" + kIoError + "\")." + ReportLineEnd(),
              ReadWholeFile(sandbox.ReportPath()));
  }
}

// Read errors in the middle and at the head of files, a folder the disk
// cannot list and files that pass, checked four at a time: the log and the
// report are those of a run of one job, whichever check ends first.
TEST(FailingDisk, FourJobsGiveTheOneJobLogAndReport) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the failing disk is a Linux file system";
  RunSandbox sandbox;
  const std::string source = sandbox.Files();
  ASSERT_EQ(0, mkdir((source + "/album").c_str(), 0755));
  ASSERT_EQ(0, mkdir((source + "/locked").c_str(), 0755));
  WriteWavpackFixture(source + "/locked/hidden.wv", LongShape());
  std::vector<std::string> rules = {FailingDisk::FailedListing("locked")};
  for (int i = 1; i <= 8; ++i) {
    const std::string name = "album/0" + std::to_string(i) + ".wv";
    WriteWavpackFixture(source + "/" + name, LongShape());
    const std::vector<BlockSpan> blocks = FindBlocks(source + "/" + name);
    if (i % 3 == 1) rules.push_back(FailingDisk::FailedBytes(name, blocks[20].offset + 100, blocks[20].offset + 110));
    if (i % 3 == 2) rules.push_back(FailingDisk::FailedBytes(name, 0, 16));
  }
  FailingDisk disk(source, rules);
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();

  std::string logs[2];
  std::string reports[2];
  const char* jobs[2] = {"1", "4"};
  for (int i = 0; i < 2; ++i) {
    ProgramRun run = sandbox.RunSettings({disk.MountPoint()});
    run.environment.push_back(std::string("SONAUDIT_JOBS=") + jobs[i]);
    run.timeoutSeconds = 60;
    const ProgramResult result = RunProgram(run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(1, result.exitStatus) << result.err;  // bad files found
    logs[i] = ComparableLog(result.out);
    reports[i] = ReadWholeFile(sandbox.ReportPath());
    unlink(sandbox.ReportPath().c_str());  // the disk is read-only: the report went to the temporary folder
  }
  EXPECT_NE(logs[0].find("* 6 files are bad.\n* 1 folder couldn't be read.\n"), std::string::npos) << logs[0];
  EXPECT_EQ(logs[1], logs[0]);
  EXPECT_EQ(reports[1], reports[0]);
}

// A file system that gives every folder one inode number: each folder is
// still searched (none is a link, none lies below itself), and the damaged
// file deep in the second album is found and named.
TEST(FailingDisk, FoldersSharingOneInodeNumberAreAllSearched) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the failing disk is a Linux file system";
  RunSandbox sandbox;
  const std::string source = sandbox.Files();
  for (const char* folder : {"/one", "/two", "/two/disc"}) ASSERT_EQ(0, mkdir((source + folder).c_str(), 0755));
  FixtureShape damaged = LongShape();
  damaged.md5 = StoredMd5::Wrong;
  WriteWavpackFixture(source + "/one/a.wv", LongShape());
  const WavpackFixture bad = WriteWavpackFixture(source + "/two/disc/b.wv", damaged);
  WriteWavpackFixture(source + "/top.wv", LongShape());
  FailingDisk disk(source, {FailingDisk::OneFolderInode()});
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  const std::string t = disk.MountPoint();
  struct stat one, two;
  ASSERT_EQ(0, stat((t + "/one").c_str(), &one));
  ASSERT_EQ(0, stat((t + "/two/disc").c_str(), &two));
  ASSERT_EQ(one.st_ino, two.st_ino) << "the disk should number its folders alike";

  ProgramRun run = sandbox.RunSettings({t});
  run.timeoutSeconds = 60;
  const ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut);
  const std::string log = ComparableLog(result.out);
  EXPECT_NE(std::string::npos, log.find(" .. 3 found.\n")) << log;
  EXPECT_EQ(std::string::npos, log.find("already searched")) << log;
  EXPECT_NE(std::string::npos, log.find("\n> " + t + "/two/disc:\n")) << log;
  EXPECT_NE(std::string::npos, log.find("* 1 file is bad.\n")) << log;
  EXPECT_EQ(0u, ReadWholeFile(sandbox.ReportPath()).find(t + "/two/disc/b.wv" + ReportLineEnd() + "#   md5: " + bad.storedMd5));
}

}  // namespace
