// File names made to forge the program's output: line breaks that add report
// lines, terminal sequences, bytes that are not UTF-8 and a backslash that
// would read as an escape. The console and the report show each escaped, so
// that an entry is always one path line plus its reasons.
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "common/wavpack_fixture.h"
#include "e2e/failing_disk.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

struct ForgedName {
  const char* name;   // as on the disk
  const char* shown;  // as the console and the report show it
};

// In the order the program checks them: sorted by name, byte by byte.
const ForgedName kForgedNames[] = {
    {"\x1b]0;owned\x07\x1b[2J.wv", "\\x1b]0;owned\\x07\\x1b[2J.wv"},
    {"back\\nslash.wv", "back\\\\nslash.wv"},
    {"caf\xE9.wv", "caf\\xE9.wv"},
    {"x\n# file checks out OK\ngood.wv", "x\\n# file checks out OK\\ngood.wv"},
};

bool ValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// Writes a file whose stored sum does not match under the forged name; its
// report entry as the program writes it.
std::string PlaceDamaged(const RunSandbox& sandbox, const ForgedName& forged) {
  FixtureShape shape;
  shape.frames = 4410;
  shape.md5 = StoredMd5::Wrong;
  const WavpackFixture fixture = WriteWavpackFixture(sandbox.FilePath(forged.name), shape);
  return PathForProgram(sandbox.Files()) + Separator() + forged.shown + ReportLineEnd() + "#   md5: " + fixture.storedMd5 +
         ReportLineEnd() + "#  data: " + fixture.dataMd5 + ReportLineEnd() + "# Data didn't match stored MD5 hash." + ReportLineEnd();
}

// Linux names may hold any byte but '/' and NUL. (Under Wine such a Unix
// name reaches a Windows program with its control characters mapped to
// other characters, so the case is the Linux build's.)
TEST(ForgedNames, AreEscapedInTheConsoleAndTheReport) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "Windows names cannot hold these characters";
  RunSandbox sandbox;
  std::string expectedReport;
  for (const ForgedName& forged : kForgedNames) expectedReport += PlaceDamaged(sandbox, forged);
  const ProgramResult result = sandbox.Run({sandbox.Files()});
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << result.err;

  const std::string report = ReadWholeFile(sandbox.FilePath("BadFiles.txt"));
  EXPECT_EQ(report, expectedReport);
  EXPECT_TRUE(ValidUtf8(report));
  const std::string log = ComparableLog(result.out);
  for (const ForgedName& forged : kForgedNames)
    EXPECT_NE(log.find(":  " + std::string(forged.shown) + "     \n"), std::string::npos) << forged.shown;
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  EXPECT_EQ(log.find("\n# file checks out OK"), std::string::npos) << log;
  EXPECT_TRUE(ValidUtf8(result.out));
}

// A forged folder name is escaped in its header line and in every path of
// the report; so is the target named on the locating line.
TEST(ForgedNames, FolderNamesAreEscapedToo) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "Windows names cannot hold these characters";
  RunSandbox sandbox;
  const std::string folder = sandbox.FilePath("disc\n1");
  FixtureShape shape;
  shape.frames = 4410;
  shape.md5 = StoredMd5::Wrong;
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  WriteWavpackFixture(folder + "/a.wv", shape);
  const ProgramResult result = sandbox.Run({folder});
  const std::string log = ComparableLog(result.out);
  const std::string shown = sandbox.Files() + "/disc\\n1";
  EXPECT_EQ(log.find(" Locating all .wv files below '" + shown + "': \n"), 0u) << log;
  EXPECT_NE(log.find("\n> " + shown + ":\n"), std::string::npos) << log;
  EXPECT_EQ(ReadWholeFile(folder + "/BadFiles.txt").find(shown + "/a.wv" + ReportLineEnd() + "# "), 0u);
}

// A path given on the command line is shown escaped as well, on both
// platforms: Windows names cannot hold control characters, but an argument
// can.
TEST(ForgedNames, AnArgumentIsEscapedToo) {
  RunSandbox sandbox;
  const ProgramResult result = sandbox.Run({"no\x1b[2Jsuch\tfile.wv"});
  EXPECT_EQ(ComparableLog(result.out), "Invalid path 'no\\x1b[2Jsuch\\tfile.wv'\n");
  EXPECT_EQ(result.exitStatus, kAbortStatus);
}

// Characters that other readers take as a line end, a terminal command or a
// turn of the writing direction, or that show as nothing: a Windows name may
// hold them too.
const ForgedName kLineAndDirectionNames[] = {
    {"a-rlo\xE2\x80\xAEvw.3pm.wv", "a-rlo\\u202evw.3pm.wv"},
    {"b-line\xE2\x80\xA8# OK.wv", "b-line\\u2028# OK.wv"},
    {"c-next\xC2\x85line.wv", "c-next\\u0085line.wv"},
    {"d-csi\xC2\x9B" "2J.wv", "d-csi\\u009b2J.wv"},
    {"e-alm\xD8\x9C" "vw.wv", "e-alm\\u061cvw.wv"},
    {"f-bom\xEF\xBB\xBF" "x.wv", "f-bom\\ufeffx.wv"},
};

TEST(ForgedNames, LineAndDirectionCharactersAreEscaped) {
  RunSandbox sandbox;
  std::string expectedReport;
  for (const ForgedName& forged : kLineAndDirectionNames) expectedReport += PlaceDamaged(sandbox, forged);
  const ProgramResult result = sandbox.Run({PathForProgram(sandbox.Files())});
  EXPECT_EQ(ReadWholeFile(sandbox.FilePath("BadFiles.txt")), expectedReport);
  const std::string log = ComparableLog(result.out);
  for (const ForgedName& forged : kLineAndDirectionNames)
    EXPECT_NE(log.find(":  " + std::string(forged.shown) + "     \n"), std::string::npos) << forged.shown << log;
  for (const char* raw : {"\xE2\x80\xAE", "\xE2\x80\xA8", "\xC2\x85", "\xC2\x9B", "\xD8\x9C", "\xEF\xBB\xBF"})
    EXPECT_EQ(result.out.find(raw), std::string::npos) << raw;
}

// Every kind of entry the report holds, each named with every awkward kind of
// character: a file the library refuses, a correction file it cannot use, a
// read error at byte 0, a folder that cannot be read, and the reasons of a
// damaged file. Each entry is one escaped path line, and the report is valid
// UTF-8 throughout.
TEST(ForgedNames, EveryKindOfEntryIsEscaped) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the failing disk is a Linux file system";
  const ForgedName names[] = {
      {"\n# file checks out OK\n", "\\n# file checks out OK\\n"},
      {"\x1b[2J", "\\x1b[2J"},
      {"\xE9", "\\xE9"},
      {"\xE2\x80\xAE", "\\u202e"},
      {"\xE2\x80\xA8", "\\u2028"},
      {"\xC2\x85", "\\u0085"},
  };
  RunSandbox sandbox;
  const std::string source = sandbox.Files();
  FixtureShape shape;
  shape.frames = 4410;
  FixtureShape hybrid = shape;
  hybrid.hybridBitsPerSample = 3;
  hybrid.writeCorrection = true;
  FixtureShape damaged = shape;
  damaged.md5 = StoredMd5::Wrong;
  std::vector<std::string> rules;
  std::set<std::string> expectedPaths;
  const std::string top = "/";
  for (const ForgedName& forged : names) {
    const std::string name = forged.name;
    const std::string shown = forged.shown;
    WriteWholeFile(source + "/open-" + name + ".wv", "These are not audio files.\n");
    TruncateFile(WriteWavpackFixture(source + "/wvc-" + name + ".wv", hybrid).correctionPath, 0);
    WriteWavpackFixture(source + "/head-" + name + ".wv", shape);
    rules.push_back(FailingDisk::FailedBytes("head-" + name + ".wv", 0, 16));
    ASSERT_EQ(0, mkdir((source + "/dir-" + name).c_str(), 0755));
    WriteWavpackFixture(source + "/dir-" + name + "/inside.wv", shape);
    rules.push_back(FailingDisk::FailedListing("dir-" + name));
    WriteWavpackFixture(source + "/md5-" + name + ".wv", damaged);
    for (const char* kind : {"open-", "wvc-", "head-", "md5-"}) expectedPaths.insert(top + kind + shown + ".wv");
    expectedPaths.insert(top + "dir-" + shown);
  }
  FailingDisk disk(source, rules);
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  ProgramRun run = sandbox.RunSettings({disk.MountPoint()});
  run.timeoutSeconds = 60;
  const ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut);

  const std::string report = ReadWholeFile(sandbox.ReportPath());
  EXPECT_TRUE(ValidUtf8(report));
  EXPECT_TRUE(ValidUtf8(result.out));
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
  std::multiset<std::string> pathLines;
  for (size_t start = 0; start < report.size();) {
    const size_t end = report.find(ReportLineEnd(), start);
    ASSERT_NE(end, std::string::npos) << "a line without its end";
    const std::string line = report.substr(start, end - start);
    if (line.compare(0, 1, "#") != 0) {
      ASSERT_EQ(line.compare(0, disk.MountPoint().size(), disk.MountPoint()), 0) << line;
      pathLines.insert(line.substr(disk.MountPoint().size()));
    }
    start = end + ReportLineEnd().size();
  }
  EXPECT_EQ(std::multiset<std::string>(expectedPaths.begin(), expectedPaths.end()), pathLines) << report;
}

}  // namespace
