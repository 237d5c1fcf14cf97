// File names made to forge the program's output: line breaks that add report
// lines, terminal sequences, bytes that are not UTF-8 and a backslash that
// would read as an escape. The console and the report show each escaped, so
// that an entry is always one path line plus its reasons.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/wavpack_fixture.h"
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

// Linux names may hold any byte but '/' and NUL. (Under Wine such a Unix
// name reaches a Windows program with its control characters mapped to
// other characters, so the case is the Linux build's.)
TEST(ForgedNames, AreEscapedInTheConsoleAndTheReport) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "Windows names cannot hold these characters";
  RunSandbox sandbox;
  std::string expectedReport;
  for (const ForgedName& forged : kForgedNames) {
    FixtureShape shape;
    shape.frames = 4410;
    shape.md5 = StoredMd5::Wrong;
    const WavpackFixture fixture = WriteWavpackFixture(sandbox.FilePath(forged.name), shape);
    expectedReport += sandbox.Files() + "/" + forged.shown + "\r\n#   md5: " + fixture.storedMd5 +
                      "\r\n#  data: " + fixture.dataMd5 + "\r\n# Data didn't match stored MD5 hash.\r\n";
  }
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
  EXPECT_EQ(ReadWholeFile(folder + "/BadFiles.txt").find(shown + "/a.wv\r\n# "), 0u);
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

}  // namespace
