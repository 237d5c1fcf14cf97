// What the program opens, and how: only regular files, never waiting on a
// pipe; the system's own reason when it will not open one; the correction
// file beside a .wv file in any letter case.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "e2e/without_override.h"
#include "gtest/gtest.h"

namespace {

const char kNotRegular[] = "not a regular file";

// The log of a single-file run, the target as the program sees it.
std::string SingleFileLogFor(const std::string& target, const std::string& verdict, const std::string& summary) {
  const size_t separator = target.find_last_of("/\\");
  return " Checking file:\n\n> " + target.substr(0, separator) + ":\n" + ListingCounter(1, 1) +
         target.substr(separator + 1) + "  " + verdict + kRule + summary;
}

// The log and report of a single-file run whose one file fails with these
// words after its name (the rest of its line).
std::string SingleFileLog(const RunSandbox& sandbox, const std::string& file, const std::string& verdict) {
  return SingleFileLogFor(file, verdict, "* 1 file is bad.\n" + ReportNotice(sandbox.ReportPath()));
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
    EXPECT_EQ(c.target + ReportLineEnd() + c.entry + ReportLineEnd(), ReadWholeFile(sandbox.ReportPath()));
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
    EXPECT_EQ(c.target + ReportLineEnd() + c.entry + ReportLineEnd(), ReadWholeFile(sandbox.ReportPath()));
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
  std::string entry = target + ReportLineEnd();
  for (const std::string& reason : reasons) {
    verdict += "\t\t" + reason + "\n";
    entry += "# " + reason + ReportLineEnd();
  }
  const size_t separator = target.find_last_of("/\\");
  EXPECT_EQ(" Checking file:\n\n> " + target.substr(0, separator) + ":\n" + ListingCounter(1, 1) +
                target.substr(separator + 1) + "  " + verdict + kRule + "* 1 file is bad.\n" +
                ReportNotice(PathForProgram(sandbox.ReportPath())),
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(entry, ReadWholeFile(sandbox.ReportPath()));
}

std::string Mismatch(const WavpackFixture& fixture, std::string* entry) {
  std::string verdict = "   \n";
  for (const std::string& reason : {"  md5: " + fixture.storedMd5, " data: " + fixture.dataMd5,
                                    std::string("Data didn't match stored MD5 hash.")}) {
    verdict += "\t\t" + reason + "\n";
    *entry += "# " + reason + ReportLineEnd();
  }
  return verdict;
}

// A correction file that is there but empty leaves a hybrid file unproven:
// it is named, and the file is bad. One cut short is caught by the library.
TEST(CorrectionFiles, AnEmptyOrCutOneMakesAHybridFileBad) {
  RunSandbox sandbox;
  const WavpackFixture empty = HybridWithCorrection(sandbox.FilePath("empty.wv"));
  TruncateFile(empty.correctionPath, 0);
  const WavpackFixture cut = HybridWithCorrection(sandbox.FilePath("cut.wv"), StoredMd5::Wrong);
  TruncateFile(cut.correctionPath, ReadWholeFile(cut.correctionPath).size() / 2);

  const std::string target = PathForProgram(empty.path);
  ProgramResult result = RunBounded(sandbox, target);
  const std::string reason = "correction file can't be used (\"empty\").";
  EXPECT_EQ(SingleFileLogFor(target, "   \n\t\t" + reason + "\n",
                             "* 1 file is bad.\n" + ReportNotice(PathForProgram(sandbox.ReportPath()))),
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(target + ReportLineEnd() + "# " + reason + ReportLineEnd(), ReadWholeFile(sandbox.ReportPath()));
  std::remove(sandbox.ReportPath().c_str());

  result = RunBounded(sandbox, PathForProgram(cut.path));
  EXPECT_NE(std::string::npos, ComparableLog(result.out).find("* 1 file is bad.\n")) << result.out;
}

// A hybrid pair that fails is checked once more without its correction
// file, and its reasons end by naming the damaged one: a correction file
// with a damaged block, cut short or of another encode; or the .wv itself.
TEST(CorrectionFiles, AFailedPairSaysWhichFileIsDamaged) {
  RunSandbox sandbox;
  const auto correctionDamaged = [](const std::string& name) {
    return "the damage is in the correction file '" + name + "': the .wv alone checks out.";
  };
  const std::string wvDamaged = "the .wv file itself is damaged: it fails without its correction file too.";
  struct Case {
    std::string name;
    std::function<void(const WavpackFixture&)> damage;
    std::string verdict;
  } cases[] = {
      {"block-in-wvc",
       [](const WavpackFixture& f) {
         // Deep in the block, past its header and metadata: in its bitstream.
         const BlockSpan block = FindBlocks(f.correctionPath).at(2);
         std::string bytes = ReadWholeFile(f.correctionPath);
         for (uint64_t i = block.offset + block.size * 3 / 4; i < block.offset + block.size * 3 / 4 + 4; ++i)
           bytes[i] = static_cast<char>(~bytes[i]);
         WriteWholeFile(f.correctionPath, bytes);
       },
       correctionDamaged("block-in-wvc.wvc")},
      {"cut-wvc",
       [](const WavpackFixture& f) { TruncateFile(f.correctionPath, ReadWholeFile(f.correctionPath).size() / 2); },
       correctionDamaged("cut-wvc.wvc")},
      {"foreign-wvc",
       [&sandbox](const WavpackFixture& f) {
         FixtureShape other;
         other.hybridBitsPerSample = 3;
         other.writeCorrection = true;
         other.seed = 7;
         const WavpackFixture encode = WriteWavpackFixture(sandbox.Root() + "/other.wv", other);
         WriteWholeFile(f.correctionPath, ReadWholeFile(encode.correctionPath));
       },
       correctionDamaged("foreign-wvc.wvc")},
      {"block-in-wv", [](const WavpackFixture& f) { DamageBlockAudio(f.path, 2); }, wvDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WavpackFixture pair = HybridWithCorrection(sandbox.FilePath(c.name + ".wv"));
    c.damage(pair);
    const std::string target = PathForProgram(pair.path);
    const ProgramResult result = RunBounded(sandbox, target);
    ASSERT_FALSE(result.timedOut);
    const std::string log = ComparableLog(result.out);
    const std::string lastReason = "\t\t" + c.verdict + "\n" + kRule + "* 1 file is bad.\n";
    EXPECT_NE(log.find(lastReason), std::string::npos) << log << result.err;
    EXPECT_EQ(log.find("\t\t", log.find(c.verdict) + 1), std::string::npos) << "the last reason: " << log;
    const std::string report = ReadWholeFile(sandbox.ReportPath());
    EXPECT_EQ(report.find(target + ReportLineEnd() + "# "), 0u) << report;
    const std::string reportEnd = "# " + c.verdict + ReportLineEnd();
    ASSERT_GE(report.size(), reportEnd.size()) << report;
    EXPECT_EQ(report.substr(report.size() - reportEnd.size()), reportEnd) << report;
    std::remove(sandbox.ReportPath().c_str());
    std::remove(pair.path.c_str());
    std::remove(pair.correctionPath.c_str());
  }
}

// X.WV beside its own X.WVC and another encode's x.wvc (made last, so that a
// tmpfs lists it first): the file's own name plus "C" is its correction file,
// whatever order the folder lists them in. A folder at another case of the
// name, with no correction file of the file's own case, is named.
TEST(CorrectionFiles, TheFilesOwnNameComesBeforeOtherLetterCases) {
  RunSandbox sandbox;
  const WavpackFixture own = HybridWithCorrection(sandbox.FilePath("own.wv"));
  const WavpackFixture other = HybridWithCorrection(sandbox.FilePath("other.wv"));
  ASSERT_EQ(0, std::rename(own.path.c_str(), sandbox.FilePath("X.WV").c_str()));
  ASSERT_EQ(0, std::rename(own.correctionPath.c_str(), sandbox.FilePath("X.WVC").c_str()));
  ASSERT_EQ(0, std::rename(other.correctionPath.c_str(), sandbox.FilePath("x.wvc").c_str()));
  const std::string target = PathForProgram(sandbox.FilePath("X.WV"));
  ProgramResult result = RunBounded(sandbox, target);
  EXPECT_EQ(SingleFileLogFor(target, "OK \n", " File checks out.\n"), ComparableLog(result.out)) << result.err;

  // Windows names one folder entry in any letter case.
  if (ProgramUnderTest().windows) return;
  const WavpackFixture lone = HybridWithCorrection(sandbox.FilePath("lone.wv"));
  ASSERT_EQ(0, std::remove(lone.correctionPath.c_str()));
  ASSERT_EQ(0, mkdir(sandbox.FilePath("LONE.WVC").c_str(), 0755));
  const std::string loneTarget = PathForProgram(lone.path);
  result = RunBounded(sandbox, loneTarget);
  EXPECT_EQ(SingleFileLog(sandbox, loneTarget, "   \n\t\t" + CorrectionRefused(kNotRegular) + "\n"),
            ComparableLog(result.out))
      << result.err;
}

// A hybrid file whose encoder wrote a correction file that is now gone passes
// as a lossy file, with a note and a count in the summary; one made lossy on
// purpose gets neither. Neither is bad, so no report stays.
TEST(CorrectionFiles, AHybridFileWithoutItsWrittenCorrectionFileIsNoted) {
  RunSandbox sandbox;
  const WavpackFixture pair = HybridWithCorrection(sandbox.FilePath("a-pair.wv"));
  ASSERT_EQ(0, std::remove(pair.correctionPath.c_str()));
  FixtureShape lossy;
  lossy.hybridBitsPerSample = 3;
  WriteWavpackFixture(sandbox.FilePath("b-lossy.wv"), lossy);

  const std::string t = PathForProgram(sandbox.Files());
  const ProgramResult result = RunBounded(sandbox, t);
  EXPECT_EQ(" Locating all .wv files below '" + t + "': \n .. 2 found.\n\n> " + t + ":\n" + ListingCounter(1, 2) +
                "a-pair.wv  OK \n\t\tcorrection file missing: checked as lossy, the lossless audio is not proven.\n" +
                ListingCounter(2, 2) + "b-lossy.wv  OK \n" + kRule + " All files check out.\n" +
                "* 1 hybrid file checked without its correction file.\n",
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_EQ((std::vector<std::string>{"a-pair.wv", "b-lossy.wv"}), ScratchFolder::NamesIn(sandbox.Files()));
}

// In a folder the user may enter but not list, the file's own name plus "c"
// or "C" is still found, so a damaged pair is caught; a hybrid file whose
// correction file could not be looked for is named, and a lossless file
// needs none.
TEST(CorrectionFiles, AFolderThatCannotBeListedIsNoHiddenPass) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "a Linux user's permissions";
  std::string whyNot;
  const std::vector<std::string> before = WithoutOverride(&whyNot);
  if (!whyNot.empty()) GTEST_SKIP() << whyNot;
  RunSandbox sandbox;
  const std::string folder = sandbox.FilePath("shut");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  const WavpackFixture pair = HybridWithCorrection(folder + "/pair.wv", StoredMd5::Wrong);
  ASSERT_EQ(0, std::rename(pair.path.c_str(), (folder + "/X.WV").c_str()));
  ASSERT_EQ(0, std::rename(pair.correctionPath.c_str(), (folder + "/X.WVC").c_str()));
  const WavpackFixture alone = HybridWithCorrection(folder + "/alone.wv");
  ASSERT_EQ(0, std::remove(alone.correctionPath.c_str()));
  const WavpackFixture lossless = WriteWavpackFixture(folder + "/lossless.wv", FixtureShape());
  ASSERT_EQ(0, chown(folder.c_str(), 1, 1));  // another user's, entered but not listed
  ASSERT_EQ(0, chmod(folder.c_str(), 0711));

  std::string pairEntry = folder + "/X.WV" + ReportLineEnd();
  const std::string pairVerdict = Mismatch(pair, &pairEntry);
  const std::string unsearched = "couldn't look for the correction file (\"Permission denied\").";
  struct Case {
    std::string target;
    std::string verdict;
    std::string entry;  // empty: the file passes
  } cases[] = {
      {folder + "/X.WV", pairVerdict, pairEntry},
      {alone.path, "   \n\t\t" + unsearched + "\n", alone.path + ReportLineEnd() + "# " + unsearched + ReportLineEnd()},
      {lossless.path, "OK \n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ProgramRun run = sandbox.RunSettings({c.target});
    const ProgramResult result = RunCommand(Joined(before, ProgramUnderTest().command), run);
    const std::string summary = c.entry.empty() ? " File checks out.\n"
                                                : "* 1 file is bad.\n" + ReportNotice(sandbox.ReportPath());
    EXPECT_EQ(SingleFileLogFor(c.target, c.verdict, summary), ComparableLog(result.out)) << result.err;
    if (!c.entry.empty()) {
      EXPECT_EQ(c.entry, ReadWholeFile(sandbox.ReportPath()));
    }
    std::remove(sandbox.ReportPath().c_str());
  }
  EXPECT_EQ(0, chown(folder.c_str(), 0, 0));
  EXPECT_EQ(0, chmod(folder.c_str(), 0755));
}

// Standard input, output and error, the report and the pin that keeps it
// known, and the .wv file: no descriptor is left to list the folder with.
constexpr int kDescriptorLimit = 6;

// Under a small limit of open descriptors the folder cannot be listed either:
// a hybrid pair whose names differ in case is then named, not passed.
TEST(CorrectionFiles, ADescriptorLimitIsNoHiddenPass) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "a Linux process's descriptor limit";
  // The sanitizers' runtime opens descriptors of its own (a pipe to test
  // whether memory can be read), so the limit would no longer count the
  // program's; the plain build runs this case.
  if (SONAUDIT_SANITIZED) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  RunSandbox sandbox;
  const WavpackFixture pair = HybridWithCorrection(sandbox.FilePath("pair.wv"), StoredMd5::Wrong);
  ASSERT_EQ(0, std::rename(pair.correctionPath.c_str(), sandbox.FilePath("Pair.WVC").c_str()));
  ProgramRun run = sandbox.RunSettings({pair.path});
  const std::string program = ProgramUnderTest().command.front();
  // Descriptors the test inherited (ctest leaves its log open in every test
  // process) are closed first: the count above must be the program's own.
  // Only the numbers below the limit matter; a new descriptor takes the lowest.
  const std::string closeInherited = "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ";
  const ProgramResult result = RunCommand(
      {"/bin/sh", "-c", closeInherited + "ulimit -n " + std::to_string(kDescriptorLimit) + " && exec \"$0\" \"$@\"",
       program},
      run);
  const std::string reason = "couldn't look for the correction file (\"Too many open files\").";
  EXPECT_EQ(SingleFileLog(sandbox, pair.path, "   \n\t\t" + reason + "\n"), ComparableLog(result.out))
      << result.err;
}

// Many jobs under a small descriptor limit, on hybrid pairs of both kinds
// (the correction file by the file's own name, and one whose name differs in
// case, found through the folder's listing) and lossy hybrid files with none,
// whose folder is listed to be sure of it: the soft limit is raised to the
// hard one, the jobs are as many as the limit holds the files of, and no
// intact file is called bad for want of a descriptor, also where descriptors
// the program inherited leave it fewer than it counts on (a listing that met
// the shortage is made again).
TEST(CorrectionFiles, ManyJobsUnderADescriptorLimitCallNoIntactFileBad) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "a Linux process's descriptor limit";
  if (SONAUDIT_SANITIZED) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  RunSandbox sandbox;
  const WavpackFixture pair = HybridWithCorrection(sandbox.Root() + "/pair.wv");
  constexpr int kPairs = 40;
  for (int i = 0; i < kPairs; ++i) {
    const std::string name = sandbox.FilePath("p" + std::to_string(100 + i));
    const bool caseDiffers = i % 2 == 1;
    ASSERT_EQ(0, system(("cp '" + pair.path + "' '" + name + ".wv' && cp '" + pair.correctionPath + "' '" + name +
                         (caseDiffers ? ".WVC'" : ".wvc'"))
                            .c_str()));
  }
  FixtureShape lossyShape;
  lossyShape.hybridBitsPerSample = 3;
  const WavpackFixture lossy = WriteWavpackFixture(sandbox.Root() + "/lossy.wv", lossyShape);
  constexpr int kLossy = 60;
  for (int i = 0; i < kLossy; ++i) {
    const std::string name = sandbox.FilePath("l" + std::to_string(100 + i) + ".wv");
    ASSERT_EQ(0, system(("cp '" + lossy.path + "' '" + name + "'").c_str()));
  }
  struct Case {
    const char* hard;
    const char* soft;
    const char* jobs;
    int inherited;  // descriptors left open for the program
  } cases[] = {
      {"64", "64", "1024", 0},
      {"256", "24", "1024", 0},  // raised to the hard limit
      {"12", "12", "2", 0},      // room for one check only
      {"64", "64", "64", 40},
  };
  const std::string program = ProgramUnderTest().command.front();
  const std::string closeInherited = "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hard) + "/" + c.soft);
    ProgramRun run = sandbox.RunSettings({sandbox.Files()});
    run.environment.push_back(std::string("SONAUDIT_JOBS=") + c.jobs);
    run.timeoutSeconds = 120;
    const std::string limits = "ulimit -n " + std::string(c.hard) + " && ulimit -Sn " + c.soft + " && ";
    std::string inherit;
    for (int i = 0; i < c.inherited; ++i) inherit += "exec " + std::to_string(20 + i) + "</dev/null && ";
    const ProgramResult result =
        RunCommand({"/bin/bash", "-c", closeInherited + limits + inherit + "exec \"$0\" \"$@\"", program}, run);
    ASSERT_FALSE(result.timedOut);
    const std::string log = ComparableLog(result.out);
    EXPECT_EQ(0, result.exitStatus) << log << result.err;
    EXPECT_NE(std::string::npos, log.find(" .. " + std::to_string(kPairs + kLossy) + " found.\n")) << log;
    EXPECT_NE(std::string::npos, log.find(" All files check out.\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("Too many open files")) << log;
  }
}

// A process that holds a write lease on a file, as Samba does for a client's
// oplock, and gives it up when the kernel tells it another process opens the
// file (SIGIO). Ended and reaped when the object goes.
class LeaseHolder {
 public:
  explicit LeaseHolder(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return;
    holder_ = fork();
    if (holder_ == 0) {
      close(ready[0]);
      Hold(path, ready[1]);
    }
    close(ready[1]);
    char answer = 0;
    if (holder_ > 0 && read(ready[0], &answer, 1) == 1) held_ = answer == 'y';
    close(ready[0]);
  }
  ~LeaseHolder() {
    if (holder_ <= 0) return;
    kill(holder_, SIGKILL);
    waitpid(holder_, nullptr, 0);
  }
  bool Held() const { return held_; }

 private:
  static void Noted(int) {}

  // In the child: only system calls, then _exit.
  [[noreturn]] static void Hold(const std::string& path, int ready) {
    sigset_t breakSignal;
    sigemptyset(&breakSignal);
    sigaddset(&breakSignal, SIGIO);
    sigprocmask(SIG_BLOCK, &breakSignal, nullptr);
    signal(SIGIO, Noted);
    const int file = open(path.c_str(), O_RDONLY);
    const bool held = file >= 0 && fcntl(file, F_SETLEASE, F_WRLCK) == 0;
    if (write(ready, held ? "y" : "n", 1) != 1 || !held) _exit(1);
    sigset_t waiting;
    sigemptyset(&waiting);
    sigsuspend(&waiting);
    fcntl(file, F_SETLEASE, F_UNLCK);
    _exit(0);
  }

  pid_t holder_ = -1;
  bool held_ = false;
};

// A file under a write lease refuses an open that must not block; it is
// opened again waiting for the lease to be given up, and checked.
TEST(CarefulOpen, AFileUnderALeaseIsCheckedOnceItIsGivenUp) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "a Linux lease";
  RunSandbox sandbox;
  const WavpackFixture fixture = WriteWavpackFixture(sandbox.FilePath("leased.wv"), FixtureShape());
  LeaseHolder holder(fixture.path);
  if (!holder.Held()) GTEST_SKIP() << "this file system or system gives no leases";
  const ProgramResult result = RunBounded(sandbox, fixture.path);
  EXPECT_EQ(SingleFileLogFor(fixture.path, "OK \n", " File checks out.\n"), ComparableLog(result.out)) << result.err;
}

}  // namespace
