// Windows paths the system would read as something else, on the real
// program: names of devices, names ending in a dot or a space, targets in the
// "\\?\" and "\\.\" forms, the top of a network share, "\" as the current
// drive's top; and what the program leaves behind in the user's console and
// in the folder menu. Drives and shares are the test's own, in the Wine
// prefix (WineMapping).
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "e2e/wine_mapping.h"
#include "gtest/gtest.h"

extern char** environ;

namespace {

FixtureShape ShortShape(StoredMd5 md5) {
  FixtureShape shape;
  shape.frames = 4410;
  shape.md5 = md5;
  return shape;
}

void MakeFolder(const std::string& path) { ASSERT_EQ(0, mkdir(path.c_str(), 0755)) << path; }

// Writes an intact file; a damaged one when its stored sum is to be wrong.
WavpackFixture Place(const std::string& path, StoredMd5 md5 = StoredMd5::Correct) {
  return WriteWavpackFixture(path, ShortShape(md5));
}

std::string WrongSumLines(const WavpackFixture& fixture) {
  return "   \n\t\t  md5: " + fixture.storedMd5 + "\n\t\t data: " + fixture.dataMd5 +
         "\n\t\tData didn't match stored MD5 hash.\n";
}

std::string WrongSumEntry(const std::string& path, const WavpackFixture& fixture) {
  return path + "\r\n#   md5: " + fixture.storedMd5 + "\r\n#  data: " + fixture.dataMd5 +
         "\r\n# Data didn't match stored MD5 hash.\r\n";
}

// The host folder as the program under test names it: on a drive of the
// test's own under Wine (a data drive, as D: is), as it is on Linux.
class DataDrive {
 public:
  explicit DataDrive(const std::string& hostFolder) : host_(hostFolder) {
    if (ProgramUnderTest().windows) mapping_.reset(new WineMapping(WineMapping::Kind::Drive, hostFolder));
  }
  const std::string Error() const { return mapping_ ? mapping_->Error() : ""; }
  std::string Path(const std::string& below) const {
    if (!mapping_) return host_ + "/" + below;
    std::string path = mapping_->Name() + "\\" + below;
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
  const std::string& Drive() const { return mapping_->Name(); }

 private:
  std::string host_;
  std::unique_ptr<WineMapping> mapping_;
};

// Files named like the devices of DOS are files like any other: each is
// opened as itself (not the serial port that "aux" and "com1" name, where
// the run would wait for ever, nor the null device), checked, and a damaged
// one reported with its own reasons.
TEST(WindowsPaths, DeviceNamedFilesAreCheckedAsTheFilesTheyAre) {
  RunSandbox sandbox;
  DataDrive drive(sandbox.Files());
  ASSERT_EQ("", drive.Error());
  MakeFolder(sandbox.FilePath("Album"));
  for (const char* name : {"aux.wv", "com1.wv", "con.wv", "nul.wv", "prn.wv"}) Place(sandbox.FilePath("Album/") + name);
  const WavpackFixture damaged = Place(sandbox.FilePath("Album/lpt1.wv"), StoredMd5::Wrong);

  ProgramRun run = sandbox.RunSettings({drive.Path("Album")});
  run.timeoutSeconds = 60;
  const ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut) << result.out;
  const std::string folder = drive.Path("Album");
  EXPECT_EQ(" Locating all .wv files below '" + folder + "': \n .. 6 found.\n\n> " + folder + ":\n" +
                ListingCounter(1, 6) + "aux.wv  OK \n" + ListingCounter(2, 6) + "com1.wv  OK \n" +
                ListingCounter(3, 6) + "con.wv  OK \n" + ListingCounter(4, 6) + "lpt1.wv  " +
                WrongSumLines(damaged) + ListingCounter(5, 6) + "nul.wv  OK \n" + ListingCounter(6, 6) +
                "prn.wv  OK \n" + kRule + "* 1 file is bad.\n" + ReportNotice(folder + Separator() + "BadFiles.txt"),
            ComparableLog(result.out));
  EXPECT_EQ(WrongSumEntry(folder + Separator() + "lpt1.wv", damaged), ReadWholeFile(sandbox.FilePath("Album/BadFiles.txt")));
  EXPECT_EQ(0, result.exitStatus);
}

// The system drops a trailing dot or space from a name it is handed, so a
// folder "Dot." was listed as "Dot", which is not there, and never searched.
TEST(WindowsPaths, FoldersEndingInADotOrASpaceAreSearched) {
  RunSandbox sandbox;
  DataDrive drive(sandbox.Files());
  ASSERT_EQ("", drive.Error());
  MakeFolder(sandbox.FilePath("trail"));
  MakeFolder(sandbox.FilePath("trail/Dot."));
  MakeFolder(sandbox.FilePath("trail/Dot./Space "));
  const WavpackFixture damaged = Place(sandbox.FilePath("trail/Dot./x.wv"), StoredMd5::Wrong);
  Place(sandbox.FilePath("trail/Dot./Space /y.wv"));

  // One folder inside the other: subfolders come in the listing's order.
  const std::string target = drive.Path("trail");
  const ProgramResult result = sandbox.Run({target});
  const std::string dot = target + Separator() + "Dot.";
  EXPECT_EQ(" Locating all .wv files below '" + target + "': \n .. 2 found.\n\n> " + dot + Separator() +
                "Space :\n" + ListingCounter(1, 2) + "y.wv  OK \n\n> " + dot + ":\n" + ListingCounter(2, 2) +
                "x.wv  " + WrongSumLines(damaged) + kRule + "* 1 file is bad.\n" +
                ReportNotice(target + Separator() + "BadFiles.txt"),
            ComparableLog(result.out));
  EXPECT_EQ(WrongSumEntry(dot + Separator() + "x.wv", damaged), ReadWholeFile(sandbox.FilePath("trail/BadFiles.txt")));
}

// "\\?\" names a path literally and "\\.\" in the device namespace: both are
// kept as given (the '?' is no wildcard here) and their files are found.
TEST(WindowsPaths, TargetsInTheSystemsNamespacesAreTakenAsGiven) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "Windows path forms";
  RunSandbox sandbox;
  DataDrive drive(sandbox.Files());
  ASSERT_EQ("", drive.Error());
  MakeFolder(sandbox.FilePath("sub"));
  MakeFolder(sandbox.FilePath("sub/aux"));
  Place(sandbox.FilePath("sub/aux/nul.wv"));
  for (const char* prefix : {"\\\\?\\", "\\\\.\\"}) {
    const std::string target = prefix + drive.Path("sub");
    for (const std::string& given : {target, target + "\\"}) {
      const ProgramResult result = sandbox.Run({given});
      EXPECT_EQ(" Locating all .wv files below '" + target + "': \n .. 1 found.\n\n> " + target + "\\aux:\n" +
                    ListingCounter(1, 1) + "nul.wv  OK \n" + kRule + " File checks out.\n",
                ComparableLog(result.out))
          << given;
      EXPECT_EQ(0, result.exitStatus) << given;
    }
  }
}

// The top of a share is a drive's top: its recycle bins and its system
// volume information are not searched, and refused as a target.
TEST(WindowsPaths, AShareTopIsADriveTop) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "network shares";
  RunSandbox sandbox;
  WineMapping share(WineMapping::Kind::Share, sandbox.Files());
  ASSERT_EQ("", share.Error());
  for (const char* system : {"RECYCLER", "RECYCLED", "System Volume Information"}) {
    MakeFolder(sandbox.FilePath(system));
    Place(sandbox.FilePath(system) + "/deleted.wv", StoredMd5::Wrong);
  }
  MakeFolder(sandbox.FilePath("Music"));
  Place(sandbox.FilePath("Music/kept.wv"));
  Place(sandbox.FilePath("top.wv"));

  for (const std::string& top : {share.Name(), "\\\\?\\UNC" + share.Name().substr(1)}) {
    const ProgramResult result = sandbox.Run({top});
    EXPECT_EQ(" Locating all .wv files on drive " + top + " \n .. 2 found.\n\n> " + top + "\\Music:\n" +
                  ListingCounter(1, 2) + "kept.wv  OK \n\n> " + top + ":\n" + ListingCounter(2, 2) +
                  "top.wv  OK \n" + kRule + " All files check out.\n",
              ComparableLog(result.out))
        << top;
    const ProgramResult refused = sandbox.Run({top + "\\RECYCLER"});
    EXPECT_EQ(" Locating all .wv files below '" + top + "\\RECYCLER': \n .. system path, skipping.\n",
              ComparableLog(refused.out))
        << top;
  }
}

// "\" (or "/") is the top of the current drive, as "cd \" means in cmd.
TEST(WindowsPaths, ASeparatorAloneIsTheCurrentDrivesTop) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "on Linux \"/\" is the whole machine";
  RunSandbox sandbox;
  DataDrive drive(sandbox.Files());
  ASSERT_EQ("", drive.Error());
  MakeFolder(sandbox.FilePath("sub"));
  Place(sandbox.FilePath("sub/x.wv"));
  Place(sandbox.FilePath("top.wv"));
  for (const char* separator : {"\\", "/"}) {
    ProgramRun run = sandbox.RunSettings({separator});
    run.workingFolder = sandbox.FilePath("sub");
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(" Locating all .wv files on drive " + drive.Drive() + " \n .. 2 found.\n\n> " + drive.Drive() +
                  "\\sub:\n" + ListingCounter(1, 2) + "x.wv  OK \n\n> " + drive.Drive() + "\n" +
                  ListingCounter(2, 2) + "top.wv  OK \n" + kRule + " All files check out.\n",
              ComparableLog(result.out))
        << separator;
    EXPECT_EQ(0, result.exitStatus) << separator;
  }
}

}  // namespace
