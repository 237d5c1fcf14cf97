// Trees a careless or hostile user can hand the program: names full of
// shell metacharacters, line breaks and bytes that are not UTF-8, names that
// look like options or printf formats, a folder of thousands of files, a
// named pipe posing as a .wv file, and a temporary folder that is not there.
// In every case the run must end, list every file once and write the exact
// report entry. The Windows program under Wine gets every case that can
// arise on Windows, with the names that Windows allows.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

const char* const kOk = "OK \n";
const char* const kNotAudio = "not compatible with this version of WavPack file!";

// What a check prints after a file's name when the library cannot open it,
// and the entry the report then holds.
std::string OpenFailure(const std::string& message) { return " couldn't open! (\"" + message + "\")\n"; }
std::string OpenFailureEntry(const std::string& reportedPath, const std::string& message) {
  return reportedPath + ReportLineEnd() + "# couldn't open (\"" + message + "\")." + ReportLineEnd();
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

std::string BadSummary(int bad) {
  return "* " + std::to_string(bad) + (bad == 1 ? " file is" : " files are") + " bad.\n";
}

class HostileTree : public testing::Test {};

// The tree of awkward names used by the cases below: in the folder named
// "--help" and in the target's own files, in the order of the log: the
// subfolder's files first, and each folder's in unsigned byte order
// (" " < "\"" < "%" < "-" < letters < 0xFF).
struct AwkwardName {
  const char* path;  // below the target, with "/" after a folder
  bool good;         // a good file; otherwise text that the library refuses
  bool onWindows;    // a name Windows allows: no '"', no line break, and
                     // UTF-8 (Wine's only way to an ANSI name for the program)
  const char* shown = nullptr;  // as printed and reported, when not as it is
};

const AwkwardName kAwkwardNames[] = {
    {"--help/-x.wv", true, true},
    {"--help/b c.wv", false, true},
    {"--help/bad\nname.wv", false, false, "--help/bad\\nname.wv"},
    {"\"quoted\".wv", false, false},
    {"%s%n & 'x' (1).wv", false, true},  // a format would print, or crash on, %s and %n
    {"-rf.wv", true, true},
    {"new\nline.wv", true, false, "new\\nline.wv"},
    {"with space.wv", true, true},
    {"\xff\xfe.wv", false, false, "\\xFF\\xFE.wv"},
};

// The names of the tree that the program's platform allows, of the files
// below `prefix` (empty: all of them).
std::vector<AwkwardName> AwkwardNamesBelow(const std::string& prefix) {
  std::vector<AwkwardName> names;
  for (const AwkwardName& name : kAwkwardNames) {
    const bool allowed = name.onWindows || !ProgramUnderTest().windows;
    if (allowed && std::string(name.path).compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  return names;
}

void PlantAwkwardNames(const std::string& t) {
  mkdir((t + "/--help").c_str(), 0755);
  for (const AwkwardName& name : AwkwardNamesBelow(""))
    WriteWholeFile(t + "/" + name.path, name.good ? GoodBytes() : kText);
}

// What a run over these names prints from its folder headers to its last
// verdict, and the report it writes. `shownTarget` is the folder the names
// lie below as the program names it, which `prefix` of their paths names.
struct ExpectedRun {
  std::string listing;
  std::string report;
  int bad = 0;
};

ExpectedRun ExpectedFor(const std::vector<AwkwardName>& names, const std::string& shownTarget,
                        const std::string& prefix) {
  ExpectedRun expected;
  std::string shownFolder;
  for (size_t i = 0; i < names.size(); ++i) {
    const char* name = names[i].shown != nullptr ? names[i].shown : names[i].path;
    std::string path = shownTarget + Separator() + std::string(name).substr(prefix.size());
    std::replace(path.begin() + static_cast<std::ptrdiff_t>(shownTarget.size()), path.end(), '/', Separator());
    const size_t separator = path.rfind(Separator());
    if (path.substr(0, separator) != shownFolder) {
      shownFolder = path.substr(0, separator);
      expected.listing += "\n> " + shownFolder + ":\n";
    }
    expected.listing += ListingCounter(i + 1, names.size()) +
                        path.substr(separator + 1) + "  " + (names[i].good ? kOk : OpenFailure(kNotAudio));
    if (names[i].good) continue;
    ++expected.bad;
    expected.report += OpenFailureEntry(path, kNotAudio);
  }
  return expected;
}

// Names are printed and reported as they are, except what would break a line
// or the UTF-8 text (a line break, bytes that are not UTF-8), which is shown
// escaped; the subfolder's files come first, and each folder's in unsigned
// byte order. The report's lines end in CR LF.
TEST_F(HostileTree, AwkwardNamesAreCheckedAndReportedAsTheyAre) {
  RunSandbox sandbox;
  const std::string t = sandbox.Files();
  PlantAwkwardNames(t);
  const std::vector<AwkwardName> names = AwkwardNamesBelow("");
  const std::string shown = PathForProgram(t);
  const ExpectedRun expected = ExpectedFor(names, shown, "");

  ProgramResult result = sandbox.Run({shown});
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(" Locating all .wv files below '" + shown + "': \n .. " + std::to_string(names.size()) + " found.\n" +
                expected.listing + kRule + BadSummary(expected.bad) +
                ReportNotice(shown + Separator() + "BadFiles.txt"),
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(expected.bad == 0 ? 0 : kProblemsFoundStatus, result.exitStatus);
  EXPECT_EQ(expected.report, ReadWholeFile(t + "/BadFiles.txt"));
}

// An argument that begins with a dash names a folder or a file like any
// other once `--` has ended the options; the files in it are checked for
// what they hold. (The library reads standard input for any name that begins
// with '-': handed over as it is, every such file failed, or took the verdict
// of whatever was piped in.) The folders and the report name the relative
// target by its full path; on Windows the locating line shows it as typed.
TEST_F(HostileTree, TargetsWhoseNamesBeginWithADash) {
  RunSandbox sandbox;
  const std::string t = sandbox.Files();
  PlantAwkwardNames(t);
  const std::vector<AwkwardName> names = AwkwardNamesBelow("--help/");
  const std::string full = PathForProgram(t + "/--help");
  const ExpectedRun expected = ExpectedFor(names, full, "--help/");

  ProgramRun run = sandbox.RunSettings({"--", "--help"});
  run.workingFolder = t;
  ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut);
  const std::string located = ProgramUnderTest().windows ? "--help" : full;
  EXPECT_EQ(" Locating all .wv files below '" + located + "': \n .. " + std::to_string(names.size()) + " found.\n" +
                expected.listing + kRule + BadSummary(expected.bad) +
                ReportNotice(full + Separator() + "BadFiles.txt"),
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(expected.bad == 0 ? 0 : kProblemsFoundStatus, result.exitStatus);
  EXPECT_EQ(expected.report, ReadWholeFile(t + "/--help/BadFiles.txt"));

  run = sandbox.RunSettings({"--", "-rf.wv"});
  run.workingFolder = t;
  result = RunProgram(run);
  ASSERT_FALSE(result.timedOut);
  const std::string header = "\n> " + PathForProgram(t) + ":\n";
  EXPECT_EQ(std::string(" Checking file:\n") + header + ListingCounter(1, 1) + "-rf.wv  " + kOk + kRule +
                " File checks out.\n",
            ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(0, result.exitStatus);
}

// Twenty thousand names of one small good file (hard links, quick to make):
// every one is found and checked, and nothing is reported. The Windows
// program gets two thousand: Wine finds that a name is not there (each
// file's correction file, name.wvc) only by reading the whole folder, so
// the run takes time that grows with the square of the files, two minutes
// for twenty thousand; a Windows disk looks a name up in its index.
TEST_F(HostileTree, TwentyThousandFilesInOneFolder) {
  const int kFiles = ProgramUnderTest().windows ? 2000 : 20000;
  RunSandbox sandbox;
  const std::string t = sandbox.Files();
  const std::string shown = PathForProgram(t);
  const std::string original = sandbox.Root() + "/original.wv";
  WriteWholeFile(original, GoodBytes());
  const std::string found = " .. " + std::to_string(kFiles) + " found.\n";
  std::string expectedLog = " Locating all .wv files below '" + shown + "': \n" + found + "\n> " + shown + ":\n";
  for (int i = 1; i <= kFiles; ++i) {
    char name[32];
    snprintf(name, sizeof name, "f%05d.wv", i);
    ASSERT_EQ(0, link(original.c_str(), (t + "/" + name).c_str())) << name;
    expectedLog += ListingCounter(i, kFiles) + name + "  " + kOk;
  }
  expectedLog += std::string(kRule) + " All files check out.\n";

  ProgramResult result = sandbox.Run({shown});
  ASSERT_FALSE(result.timedOut);
  const std::string log = ComparableLog(result.out);
  EXPECT_NE(std::string::npos, log.find(found));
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
  // Under Wine a Unix pipe lists as a file, which the program opens without
  // waiting and finds empty.
  if (ProgramUnderTest().windows)
    GTEST_SKIP() << "a named pipe never stands in a Windows folder: Windows keeps them under \\\\.\\pipe\\";
  RunSandbox sandbox;
  const std::string t = sandbox.Files();
  WriteWholeFile(t + "/a.wv", GoodBytes());
  ASSERT_EQ(0, mkfifo((t + "/x.wv").c_str(), 0644));

  ProgramRun run = sandbox.RunSettings({t});
  run.timeoutSeconds = 10;
  ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut) << "the run waited on the pipe";
  EXPECT_EQ(" Locating all .wv files below '" + t + "': \n .. 1 found.\n\n> " + t + ":\n" + ListingCounter(1, 1) +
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

  // TMPDIR for the Linux program; TEMP and TMP for the Windows one.
  ProgramRun run = sandbox.RunSettings({PathForProgram(file)});
  const std::vector<std::string> usual = TemporaryFolderSettings(sandbox.Temp());
  std::vector<std::string> settings = TemporaryFolderSettings(absent);
  for (const std::string& setting : run.environment)
    if (std::find(usual.begin(), usual.end(), setting) == usual.end()) settings.push_back(setting);
  run.environment = settings;
  ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut);
  const std::string report = PathForProgram(absent) + Separator() + "TEMP_BadFiles.txt";
  // The one place tried, with the system's reason.
  const std::string log = ComparableLog(result.out);
  const std::string head = " Checking file:\nCouldn't open '" + report + "' (\"";
  const std::string tail = "\") - aborting\n";
  EXPECT_EQ(log.substr(0, head.size()), head) << log << result.err;
  EXPECT_GT(log.size(), head.size() + tail.size()) << "no reason given";
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
  EXPECT_EQ(kAbortStatus, result.exitStatus);
  struct stat status;
  EXPECT_NE(0, stat(absent.c_str(), &status));
  EXPECT_EQ(std::vector<std::string>{"a.wv"}, ScratchFolder::NamesIn(sandbox.Files()));
}

}  // namespace
