// Trees a careless or hostile user can hand the Linux program: names full of
// shell metacharacters, line breaks and bytes that are not UTF-8, names that
// look like options, a folder of twenty thousand files, a named pipe posing
// as a .wv file, and a temporary folder that is not there. In every case the
// run must end, list every file once and write the exact report entry.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

const char* const kRule = "____________________________________________\n\n";
const char* const kOk = "OK \n";
const char* const kNotAudio = "not compatible with this version of WavPack file!";

// What a check prints after a file's name when the library cannot open it,
// and the entry the report then holds.
std::string OpenFailure(const std::string& message) { return " couldn't open! (\"" + message + "\")\n"; }
std::string OpenFailureEntry(const std::string& reportedPath, const std::string& message) {
  return reportedPath + "\r\n# couldn't open (\"" + message + "\").\r\n";
}

std::string Counter(int number, int total) {
  char text[40];
  snprintf(text, sizeof text, "% 4i/%i:  ", number, total);
  return text;
}

// One mono block of 100 frames: small enough that twenty thousand of them
// check in a couple of seconds.
const std::string& GoodBytes() {
  static const std::string bytes = [] {
    ScratchFolder workshop;
    FixtureShape shape;
    shape.channels = 1;
    shape.frames = 100;
    return ReadWholeFile(WriteWavpackFixture(workshop.Path() + "/good.wv", shape).path);
  }();
  return bytes;
}

const std::string kText = "These are not audio files.\n";

// These cases are about the Linux file system and its names.
class HostileTree : public testing::Test {
 protected:
  void SetUp() override {
    if (ProgramUnderTest().windows) GTEST_SKIP() << "names and file kinds of the Linux file system";
  }
};

// The tree of awkward names used by the cases below: in the folder named
// "--help" and in the target's own files.
void PlantAwkwardNames(const std::string& t) {
  mkdir((t + "/--help").c_str(), 0755);
  WriteWholeFile(t + "/--help/-x.wv", GoodBytes());
  WriteWholeFile(t + "/--help/b c.wv", kText);
  WriteWholeFile(t + "/--help/bad\nname.wv", kText);
  WriteWholeFile(t + "/\"quoted\".wv", kText);
  WriteWholeFile(t + "/-rf.wv", GoodBytes());
  WriteWholeFile(t + "/new\nline.wv", GoodBytes());
  WriteWholeFile(t + "/with space.wv", GoodBytes());
  WriteWholeFile(t + "/\xff\xfe.wv", kText);
}

// Names are printed and reported byte for byte; the subfolder's files come
// first, and each folder's in unsigned byte order (" " < "\"" < "-" < letters
// < 0xFF). The report's lines end in CR LF, and so does a line break inside a
// name.
TEST_F(HostileTree, AwkwardNamesAreCheckedAndReportedAsTheyAre) {
  RunSandbox sandbox;
  const std::string t = sandbox.Files();
  PlantAwkwardNames(t);

  ProgramResult result = sandbox.Run({t});
  ASSERT_FALSE(result.timedOut);
  const std::string expectedLog =
      " Locating all .wv files below '" + t + "': \n .. 8 found.\n"
      "\n> " + t + "/--help:\n" +
      Counter(1, 8) + "-x.wv  " + kOk +
      Counter(2, 8) + "b c.wv  " + OpenFailure(kNotAudio) +
      Counter(3, 8) + "bad\nname.wv  " + OpenFailure(kNotAudio) +
      "\n> " + t + ":\n" +
      Counter(4, 8) + "\"quoted\".wv  " + OpenFailure(kNotAudio) +
      Counter(5, 8) + "-rf.wv  " + kOk +
      Counter(6, 8) + "new\nline.wv  " + kOk +
      Counter(7, 8) + "with space.wv  " + kOk +
      Counter(8, 8) + "\xff\xfe.wv  " + OpenFailure(kNotAudio) +
      kRule + "* 4 files are bad.\n" + ReportNotice(t + "/BadFiles.txt");
  EXPECT_EQ(expectedLog, ComparableLog(result.out)) << result.err;
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_EQ(OpenFailureEntry(t + "/--help/b c.wv", kNotAudio) +
                OpenFailureEntry(t + "/--help/bad\r\nname.wv", kNotAudio) +
                OpenFailureEntry(t + "/\"quoted\".wv", kNotAudio) +
                OpenFailureEntry(t + "/\xff\xfe.wv", kNotAudio),
            ReadWholeFile(t + "/BadFiles.txt"));
}

// An argument that begins with a dash names a folder or a file like any
// other; the files in it are checked for what they hold. (The library reads
// standard input for any name that begins with '-': handed over as it is,
// every such file failed, or took the verdict of whatever was piped in.)
TEST_F(HostileTree, TargetsWhoseNamesBeginWithADash) {
  RunSandbox sandbox;
  const std::string t = sandbox.Files();
  PlantAwkwardNames(t);

  ProgramRun run = sandbox.RunSettings({"--help"});
  run.workingFolder = t;
  ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(" Locating all .wv files below '--help': \n .. 3 found.\n"
            "\n> --help:\n" +
                Counter(1, 3) + "-x.wv  " + kOk +
                Counter(2, 3) + "b c.wv  " + OpenFailure(kNotAudio) +
                Counter(3, 3) + "bad\nname.wv  " + OpenFailure(kNotAudio) +
                kRule + "* 2 files are bad.\n" + ReportNotice("--help/BadFiles.txt"),
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_EQ(OpenFailureEntry("--help/b c.wv", kNotAudio) + OpenFailureEntry("--help/bad\r\nname.wv", kNotAudio),
            ReadWholeFile(t + "/--help/BadFiles.txt"));

  run = sandbox.RunSettings({"-rf.wv"});
  run.workingFolder = t;
  result = RunProgram(run);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(std::string(" Checking file:\n") + Counter(1, 1) + "-rf.wv  " + kOk + kRule + " File checks out.\n",
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(0, result.exitStatus);
}

// Twenty thousand names of one small good file (hard links, quick to make):
// every one is found and checked, and nothing is reported.
TEST_F(HostileTree, TwentyThousandFilesInOneFolder) {
  const int kFiles = 20000;
  RunSandbox sandbox;
  const std::string t = sandbox.Files();
  const std::string original = sandbox.Root() + "/original.wv";
  WriteWholeFile(original, GoodBytes());
  std::string expectedLog = " Locating all .wv files below '" + t + "': \n .. 20000 found.\n\n> " + t + ":\n";
  for (int i = 1; i <= kFiles; ++i) {
    char name[32];
    snprintf(name, sizeof name, "f%05d.wv", i);
    ASSERT_EQ(0, link(original.c_str(), (t + "/" + name).c_str())) << name;
    expectedLog += Counter(i, kFiles) + name + "  " + kOk;
  }
  expectedLog += std::string(kRule) + " All files check out.\n";

  ProgramResult result = sandbox.Run({t});
  ASSERT_FALSE(result.timedOut);
  const std::string log = ComparableLog(result.out);
  EXPECT_NE(std::string::npos, log.find(" .. 20000 found.\n"));
  EXPECT_TRUE(log == expectedLog) << "the log differs from the expected one; it ends:\n"
                                  << log.substr(log.size() > 400 ? log.size() - 400 : 0) << result.err;
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(sandbox.Temp()));
  struct stat status;
  EXPECT_NE(0, stat((t + "/BadFiles.txt").c_str(), &status)) << "no report when every file checks out";
}

// A named pipe called x.wv, with no writer: opened for reading it would wait
// for ever. A search passes it over, as it passes over sockets and devices:
// it holds no file to check. (Named as the target itself, a pipe is read as
// the user asked; the end-to-end tests stream files through pipes so.)
TEST_F(HostileTree, NamedPipeInAFolderIsPassedOverWithoutWaiting) {
  RunSandbox sandbox;
  const std::string t = sandbox.Files();
  WriteWholeFile(t + "/a.wv", GoodBytes());
  ASSERT_EQ(0, mkfifo((t + "/x.wv").c_str(), 0644));

  ProgramRun run = sandbox.RunSettings({t});
  run.timeoutSeconds = 10;
  ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut) << "the run waited on the pipe";
  EXPECT_EQ(" Locating all .wv files below '" + t + "': \n .. 1 found.\n\n> " + t + ":\n" + Counter(1, 1) +
                "a.wv  " + kOk + kRule + " File checks out.\n",
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(0, result.exitStatus);
}

// A single file's report goes to the temporary folder; when that folder does
// not exist the run stops before any check, naming the report it could not
// create, and creates no folder.
TEST_F(HostileTree, MissingTemporaryFolderAbortsASingleFileRun) {
  RunSandbox sandbox;
  const std::string file = sandbox.FilePath("a.wv");
  WriteWholeFile(file, GoodBytes());
  const std::string absent = sandbox.Root() + "/absent";

  ProgramRun run = sandbox.RunSettings({file});
  for (std::string& setting : run.environment) {
    if (setting.compare(0, 7, "TMPDIR=") == 0) setting = "TMPDIR=" + absent;
  }
  ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(" Checking file:\nCouldn't open '" + absent + "/TEMP_BadFiles.txt' - aborting\n",
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(911 & 0xFF, result.exitStatus);
  struct stat status;
  EXPECT_NE(0, stat(absent.c_str(), &status));
  EXPECT_EQ(std::vector<std::string>{"a.wv"}, ScratchFolder::NamesIn(sandbox.Files()));
}

}  // namespace
