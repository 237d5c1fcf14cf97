// Windows paths the system would read as something else, on the real
// program: names of devices, names ending in a dot or a space, targets in the
// "\\?\" and "\\.\" forms, the top of a network share, "\" as the current
// drive's top; and what the program leaves behind in the user's console and
// in the folder menu. Drives and shares are the test's own, in the Wine
// prefix (WineMapping).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/ram_disk.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "e2e/wine_mapping.h"
#include "gtest/gtest.h"

namespace {

void MakeFolder(const std::string& path) { ASSERT_EQ(0, mkdir(path.c_str(), 0755)) << path; }

// The folder and every folder above it that is not there yet.
void MakeFoldersOf(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0755);
  mkdir(path.c_str(), 0755);
}

// Writes an intact file; a damaged one when its stored sum is to be wrong.
WavpackFixture Place(const std::string& path, StoredMd5 md5 = StoredMd5::Correct) {
  return WriteWavpackFixture(path, ShortShape(md5));
}

std::string WrongSumLines(const WavpackFixture& fixture) {
  return "   \n\t\t  md5: " + fixture.storedMd5 + "\n\t\t data: " + fixture.dataMd5 +
         "\n\t\tData didn't match stored MD5 hash.\n";
}

std::string WrongSumEntry(const std::string& path, const WavpackFixture& fixture) {
  return path + ReportLineEnd() + "#   md5: " + fixture.storedMd5 + ReportLineEnd() + "#  data: " + fixture.dataMd5 +
         ReportLineEnd() + "# Data didn't match stored MD5 hash." + ReportLineEnd();
}

// The host folder as the program under test names it: on a drive of the
// test's own under Wine (a data drive, as D: is), as it is on Linux.
class DataDrive {
 public:
  explicit DataDrive(const std::string& hostFolder) : host_(hostFolder) {
    if (ProgramUnderTest().windows) mapping_.reset(new WineMapping(WineMapping::Kind::Drive, hostFolder));
  }
  std::string Error() const { return mapping_ ? mapping_->Error() : ""; }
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

// Every case runs in a sandbox whose files lie on a data drive of its own.
class WindowsPaths : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ("", drive.Error()); }

  RunSandbox sandbox;
  DataDrive drive{sandbox.Files()};
};

// Files named like the devices of DOS are files like any other: each is
// opened as itself (not the serial port that "aux" and "com1" name, where
// the run would wait for ever, nor the null device), checked, and a damaged
// one reported with its own reasons.
TEST_F(WindowsPaths, DeviceNamedFilesAreCheckedAsTheFilesTheyAre) {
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
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus);
}

// The system drops a trailing dot or space from a name it is handed, so a
// folder "Dot." was listed as "Dot", which is not there, and never searched.
TEST_F(WindowsPaths, FoldersEndingInADotOrASpaceAreSearched) {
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
TEST_F(WindowsPaths, TargetsInTheSystemsNamespacesAreTakenAsGiven) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "Windows path forms";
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

// Marks a folder as Windows marks its own recycle bins: hidden and system.
void MarkAsSystemFolder(const std::string& programPath) {
  const ProgramResult result = RunInWinePrefix({"wine", "attrib", "+h", "+s", programPath});
  EXPECT_EQ(0, result.exitStatus) << programPath << ": " << result.out << result.err;
}

// The top of a share is a drive's top: its recycle bins and its system
// volume information are not searched, and refused as a target.
TEST_F(WindowsPaths, AShareTopIsADriveTop) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "network shares";
  WineMapping share(WineMapping::Kind::Share, sandbox.Files());
  ASSERT_EQ("", share.Error());
  for (const char* system : {"RECYCLER", "RECYCLED", "$RECYCLE.BIN", "System Volume Information"}) {
    MakeFolder(sandbox.FilePath(system));
    Place(sandbox.FilePath(system) + "/deleted.wv", StoredMd5::Wrong);
    MarkAsSystemFolder(drive.Path(system));
  }
  MakeFolder(sandbox.FilePath("Music"));
  Place(sandbox.FilePath("Music/kept.wv"));
  Place(sandbox.FilePath("top.wv"));

  for (const std::string& top : {share.Name(), "\\\\?\\UNC" + share.Name().substr(1)}) {
    const ProgramResult result = sandbox.Run({top});
    EXPECT_EQ(" Locating all .wv files on drive " + top + " \n .. 2 found.\n\n> " + top + "\\Music:\n" +
                  ListingCounter(1, 2) + "kept.wv  OK \n\n> " + top + "\\\n" + ListingCounter(2, 2) +
                  "top.wv  OK \n" + kRule + " All files check out.\n",
              ComparableLog(result.out))
        << top;
    const ProgramResult refused = sandbox.Run({top + "\\RECYCLER"});
    EXPECT_EQ(" Locating all .wv files below '" + top + "\\RECYCLER': \n .. system path, skipping.\n",
              ComparableLog(refused.out))
        << top;
  }
}

// At a drive's top, a recycle bin or the volume information is a system
// folder only when it bears the system's marks, as the real ones always do:
// an album named Recycler is searched like any other, and refused by name
// alone neither as a target nor in the search.
TEST_F(WindowsPaths, ARecycleBinIsKnownByItsMarksNotByItsNameAlone) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "file attributes";
  MakeFolder(sandbox.FilePath("Recycler"));
  const WavpackFixture album = Place(sandbox.FilePath("Recycler/track.wv"), StoredMd5::Wrong);
  MakeFolder(sandbox.FilePath("$Recycle.Bin"));
  Place(sandbox.FilePath("$Recycle.Bin/deleted.wv"), StoredMd5::Wrong);
  MarkAsSystemFolder(drive.Path("$Recycle.Bin"));

  const ProgramResult result = sandbox.Run({drive.Drive()});
  const std::string recycler = drive.Path("Recycler");
  EXPECT_EQ(" Locating all .wv files on drive " + drive.Drive() + " \n .. 1 found.\n\n> " + recycler + ":\n" +
                ListingCounter(1, 1) + "track.wv  " + WrongSumLines(album) + kRule + "* 1 file is bad.\n" +
                ReportNotice(drive.Path("BadFiles.txt")),
            ComparableLog(result.out));
  const ProgramResult asTarget = sandbox.Run({recycler});
  EXPECT_NE(std::string::npos, ComparableLog(asTarget.out).find("* 1 file is bad.\n")) << asTarget.out;
  const ProgramResult bin = sandbox.Run({drive.Path("$Recycle.Bin")});
  EXPECT_EQ(" Locating all .wv files below '" + drive.Path("$Recycle.Bin") + "': \n .. system path, skipping.\n",
            ComparableLog(bin.out));
}

// Two file systems mounted side by side may give their tops, and the
// folders made first in each, the same identity (tmpfs under Wine: volume
// serial 0 and index 1, then 2). Each is searched, at one level and one
// level further down, and the damaged files in the second ones are found.
TEST_F(WindowsPaths, FileSystemsMountedSideBySideAreAllSearched) {
  MakeFolder(sandbox.FilePath("arch"));
  MakeFolder(sandbox.FilePath("arch/more"));
  std::vector<std::unique_ptr<TmpfsMount>> mounts;
  std::vector<std::string> damaged;
  for (const char* place : {"arch/disk1", "arch/disk2", "arch/more/disk1", "arch/more/disk2"}) {
    MakeFolder(sandbox.FilePath(place));
    mounts.emplace_back(new TmpfsMount(sandbox.FilePath(place), 1 << 20));
    if (!mounts.back()->Mounted()) GTEST_SKIP() << mounts.back()->Error();
    const std::string album = std::string(place) + "/album";
    MakeFolder(sandbox.FilePath(album));
    const bool second = album.find("disk2") != std::string::npos;
    Place(sandbox.FilePath(album + "/x.wv"), second ? StoredMd5::Wrong : StoredMd5::Correct);
    if (second) damaged.push_back(drive.Path(album + "/x.wv"));
  }

  const ProgramResult result = sandbox.Run({drive.Path("arch")});
  const std::string log = ComparableLog(result.out);
  EXPECT_NE(std::string::npos, log.find(" .. 4 found.\n")) << log;
  EXPECT_EQ(std::string::npos, log.find("already searched")) << log;
  EXPECT_NE(std::string::npos, log.find("* 2 files are bad.\n")) << log;
  const std::string report = ReadWholeFile(sandbox.FilePath("arch/BadFiles.txt"));
  for (const std::string& path : damaged) EXPECT_NE(std::string::npos, report.find(path + ReportLineEnd() + "#   md5: ")) << report;
}

// Folders are named by their full paths, whatever was typed: "sub" and
// "CD1" are folders, searched "below" (not drives, for being short and
// starting with a letter); files given relative to the current folder stand
// under its full path (not an empty "> :"); and the drive's top reads "Y:\",
// since "Y:" alone means drive Y's current folder.
TEST_F(WindowsPaths, FoldersAreNamedByTheirFullPaths) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "drive letters";
  MakeFolder(sandbox.FilePath("sub"));
  Place(sandbox.FilePath("sub/a.wv"));
  MakeFolder(sandbox.FilePath("CD1"));
  Place(sandbox.FilePath("CD1/b.wv"));
  Place(sandbox.FilePath("x.wv"));

  const std::string line = "cd /d " + drive.Path("") + " & " + PathForProgram(ProgramUnderTest().command.back()) +
                           " sub CD1 x.wv";
  const ProgramResult result = RunCommand({"wine", "cmd", "/c", line}, ForProgramUnderTest(sandbox.RunSettings({})));
  std::string out = result.out;
  out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  EXPECT_EQ(" Locating all .wv files below 'sub': \n .. 1 found.\n Locating all .wv files below 'CD1': \n .. 1 found.\n"
            " Checking 3 files:\n\n> " + drive.Path("sub") + ":\n" + ListingCounter(1, 3) + "a.wv  OK \n\n> " +
                drive.Path("CD1") + ":\n" + ListingCounter(2, 3) + "b.wv  OK \n\n> " + drive.Drive() + "\\\n" +
                ListingCounter(3, 3) + "x.wv  OK \n" + kRule + " All files check out.\n",
            ComparableLog(out))
      << result.err;
  EXPECT_EQ(0, result.exitStatus);
}

// "\" (or "/") is the top of the current drive, as "cd \" means in cmd.
TEST_F(WindowsPaths, ASeparatorAloneIsTheCurrentDrivesTop) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "on Linux \"/\" is the whole machine";
  MakeFolder(sandbox.FilePath("sub"));
  Place(sandbox.FilePath("sub/x.wv"));
  Place(sandbox.FilePath("top.wv"));
  for (const char* separator : {"\\", "/"}) {
    ProgramRun run = sandbox.RunSettings({separator});
    run.workingFolder = sandbox.FilePath("sub");
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(" Locating all .wv files on drive " + drive.Drive() + " \n .. 2 found.\n\n> " + drive.Drive() +
                  "\\sub:\n" + ListingCounter(1, 2) + "x.wv  OK \n\n> " + drive.Drive() + "\\\n" +
                  ListingCounter(2, 2) + "top.wv  OK \n" + kRule + " All files check out.\n",
              ComparableLog(result.out))
        << separator;
    EXPECT_EQ(0, result.exitStatus) << separator;
  }
}

// A UNC path names a server and a share; anything shorter names nothing,
// and is refused rather than read as the current drive's top, quoted as
// typed.
TEST_F(WindowsPaths, APathWithoutAShareIsInvalid) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "network paths";
  Place(sandbox.FilePath("top.wv"));
  for (const char* given : {"\\\\", "//", "\\\\server", "\\\\server\\"}) {
    ProgramRun run = sandbox.RunSettings({given});
    run.workingFolder = sandbox.Files();
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ("Invalid path '" + std::string(given) + "'\n", ComparableLog(result.out)) << given;
    EXPECT_EQ(kAbortStatus, result.exitStatus) << given;
  }
}

// "D:Album" lies in drive D's own current folder, which cmd keeps for each
// drive it has been on: after "cd /d D:\Music" and a change to C:, the
// album in D:\Music is checked, not a folder of that name at D's top, and
// its folder and report are named by that full path.
TEST_F(WindowsPaths, ADrivesOwnCurrentFolderHoldsADriveRelativePath) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "drive letters";
  MakeFolder(sandbox.FilePath("Music"));
  MakeFolder(sandbox.FilePath("Music/Album"));
  const WavpackFixture damaged = Place(sandbox.FilePath("Music/Album/x.wv"), StoredMd5::Wrong);
  MakeFolder(sandbox.FilePath("Album"));
  Place(sandbox.FilePath("Album/elsewhere.wv"));

  const std::string line = "cd /d " + drive.Path("Music") + " & C: & " + PathForProgram(ProgramUnderTest().command.back()) +
                           " " + drive.Drive() + "Album";
  const ProgramResult result = RunCommand({"wine", "cmd", "/c", line}, ForProgramUnderTest(sandbox.RunSettings({})));
  // Through cmd the line ends come as they were written.
  std::string out = result.out;
  out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  const std::string given = drive.Drive() + "Album";
  const std::string full = drive.Path("Music/Album");
  EXPECT_EQ(" Locating all .wv files below '" + given + "': \n .. 1 found.\n\n> " + full + ":\n" + ListingCounter(1, 1) +
                "x.wv  " + WrongSumLines(damaged) + kRule + "* 1 file is bad.\n" + ReportNotice(full + "\\BadFiles.txt"),
            ComparableLog(out))
      << result.err;
  EXPECT_EQ(WrongSumEntry(full + "\\x.wv", damaged), ReadWholeFile(sandbox.FilePath("Music/Album/BadFiles.txt")));
  struct stat status;
  EXPECT_NE(0, stat(sandbox.FilePath("Album/BadFiles.txt").c_str(), &status));
}

// The names of the files a run checked, from their listing lines, sorted.
std::vector<std::string> CheckedNames(const std::string& log) {
  static const std::regex listingLine("^ +[0-9]+/[0-9]+:  (.*)  (OK )?$");
  std::vector<std::string> names;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::smatch match;
    const std::string line = log.substr(start, end - start);
    if (std::regex_match(line, match, listingLine)) names.push_back(match[1]);
    start = end + 1;
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The program expands a pattern as Windows' own matching (and dir) does:
// "*.*" is every name, a folder without an extension too; a trailing "."
// names those without one; "?" is one character, whatever its script;
// letters of every script are folded as the file system folds them; and
// "X:*.wv" matches in drive X's current folder, not in names that begin
// with "X:". Each pattern's files are the only ones checked; a file it
// matches that is no .wv file (Album\* and its cover) is passed over.
TEST_F(WindowsPaths, PatternsMatchAsWindowsOwnMatchingDoes) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "a Linux shell expands patterns";
  MakeFolder(sandbox.FilePath("Album"));
  for (const char* name : {"x.wv", "ab.wv", "é.wv", "日.wv", "CD3.wv"}) Place(sandbox.FilePath("Album/") + name);
  MakeFolder(sandbox.FilePath("Album/CD2"));
  Place(sandbox.FilePath("Album/CD2/t.wv"));
  WriteWholeFile(sandbox.FilePath("Album/cover.jpg"), "not audio");
  const std::string album = drive.Path("Album") + "\\";
  const struct {
    std::string pattern;
    std::vector<std::string> checked;
  } cases[] = {
      {album + "*.*", {"CD3.wv", "ab.wv", "t.wv", "x.wv", "é.wv", "日.wv"}},
      {album + "*", {"CD3.wv", "ab.wv", "t.wv", "x.wv", "é.wv", "日.wv"}},
      {album + "CD?.", {"t.wv"}},
      {album + "cd*.*", {"CD3.wv", "t.wv"}},
      {album + "?.wv", {"x.wv", "é.wv", "日.wv"}},
      {album + "É*.wv", {"é.wv"}},
      {album + "*.", {"t.wv"}},
  };
  for (const auto& c : cases) {
    const ProgramResult result = sandbox.Run({c.pattern});
    EXPECT_EQ(c.checked, CheckedNames(ComparableLog(result.out))) << c.pattern << "\n" << result.out;
    EXPECT_EQ(0, result.exitStatus) << c.pattern << "\n" << result.out;
    // The cover the widest patterns match too is no .wv file: passed over.
    const bool coverMatched = c.pattern == album + "*.*" || c.pattern == album + "*";
    EXPECT_EQ(coverMatched, result.out.find("not a .wv file, passed over: '" + album + "cover.jpg'") != std::string::npos)
        << c.pattern << "\n" << result.out;
  }

  // Drive-relative: after "cd /d X:\Album" and a change to C:, "X:*.wv" and
  // "X:x*" lie in X's own current folder.
  for (const char* pattern : {"*.wv", "x*"}) {
    const std::string line = "cd /d " + drive.Path("Album") + " & C: & " +
                             PathForProgram(ProgramUnderTest().command.back()) + " " + drive.Drive() + pattern;
    const ProgramResult result = RunCommand({"wine", "cmd", "/c", line}, ForProgramUnderTest(sandbox.RunSettings({})));
    std::string out = result.out;
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    const std::vector<std::string> expected = pattern[0] == '*'
                                                  ? std::vector<std::string>{"CD3.wv", "ab.wv", "x.wv", "é.wv", "日.wv"}
                                                  : std::vector<std::string>{"x.wv"};
    EXPECT_EQ(expected, CheckedNames(ComparableLog(out))) << pattern << "\n" << out << result.err;
    EXPECT_EQ(0, result.exitStatus) << pattern << "\n" << out;
  }
}

// A folder whose path passes the 259 characters of a Windows path is
// checked whether it is given in the "\\?\" form, which lifts that limit, or
// as a plain path (once refused as an invalid path though it was there):
// the program opens every path through that form.
TEST_F(WindowsPaths, ATargetMayBeLongerThanAWindowsPath) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "the Windows path limit";
  for (const std::string form : {"\\\\?\\", ""}) {
    SCOPED_TRACE(form);
    const std::string start = form + drive.Path("");  // "\\?\Y:\" or "Y:\"
    std::string below = form.empty() ? "plain/" : "literal/";
    while (start.size() + below.size() < 300 - 60) below += std::string(50, 'd') + "/";
    below += std::string(300 - start.size() - below.size(), 'e');
    MakeFoldersOf(sandbox.FilePath(below));
    const WavpackFixture damaged = Place(sandbox.FilePath(below + "/x.wv"), StoredMd5::Wrong);
    const std::string target = start + drive.Path(below).substr(drive.Path("").size());
    ASSERT_EQ(300u, target.size());

    const ProgramResult result = sandbox.Run({target});
    EXPECT_EQ(" Locating all .wv files below '" + target + "': \n .. 1 found.\n\n> " + target + ":\n" +
                  ListingCounter(1, 1) + "x.wv  " + WrongSumLines(damaged) + kRule + "* 1 file is bad.\n" +
                  ReportNotice(target + "\\BadFiles.txt"),
              ComparableLog(result.out));
    EXPECT_EQ(kProblemsFoundStatus, result.exitStatus);
    EXPECT_EQ(WrongSumEntry(target + "\\x.wv", damaged), ReadWholeFile(sandbox.FilePath(below + "/BadFiles.txt")));
  }
}

// Files whose paths pass the 259 characters of a Windows path below a
// shorter target are reached through the "\\?\" form: found, checked and
// reported with their whole paths, none cut to another.
TEST_F(WindowsPaths, FilesDeeperThanAWindowsPathAreCheckedWhole) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "the Windows path limit";
  MakeFolder(sandbox.FilePath("deep"));
  const std::string middle(120, 'm');
  MakeFolder(sandbox.FilePath("deep/" + middle));
  std::vector<std::string> shownPaths;
  for (size_t length : {258u, 259u, 260u, 261u, 300u}) {
    // "Y:\deep\" + middle + "\" + folder + "\x.wv"
    const size_t folderLength = length - drive.Path("deep/" + middle + "/").size() - 5;
    const std::string below = "deep/" + middle + "/" + std::string(folderLength, 'f');
    MakeFolder(sandbox.FilePath(below));
    Place(sandbox.FilePath(below + "/x.wv"), StoredMd5::Wrong);
    shownPaths.push_back(drive.Path(below + "/x.wv"));
    ASSERT_EQ(length, shownPaths.back().size());
  }
  const ProgramResult result = sandbox.Run({drive.Path("deep")});
  EXPECT_NE(std::string::npos, ComparableLog(result.out).find("* 5 files are bad.\n")) << result.out;
  const std::string report = ReadWholeFile(sandbox.FilePath("deep/BadFiles.txt"));
  for (const std::string& path : shownPaths) EXPECT_NE(std::string::npos, report.find(path + ReportLineEnd() + "#   md5: ")) << path;
  EXPECT_EQ(std::string::npos, report.find("couldn't open")) << report;
}

// The tests' own Windows helper (e2e/windows_helper); empty when it was not built.
std::string WindowsHelper() { return SONAUDIT_WINDOWS_TEST_HELPER; }

// A file that another program holds open without sharing it, for as long as
// this object lives: the helper opens it, says so with a marker file, and is
// ended (and its handle with it) when the object goes.
class HeldFile {
 public:
  explicit HeldFile(const std::string& hostPath) : marker_(hostPath + ".held") {
    ProgramRun run = ForProgramUnderTest(ProgramRun{});
    run.arguments = {"hold", PathForProgram(hostPath), PathForProgram(hostPath) + ".held"};
    run.started = [this](int processId) { processId_ = processId; };
    holder_ = std::thread([this, run] {
      RunCommand({"wine", WindowsHelper()}, run);
      ended_ = true;
    });
    for (int waited = 0; waited < 600 && access(marker_.c_str(), F_OK) != 0; ++waited) usleep(50000);
  }
  ~HeldFile() {
    while (processId_ == 0 && !ended_) usleep(10000);
    if (!ended_) kill(processId_, SIGKILL);
    holder_.join();
    unlink(marker_.c_str());
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool Held() const { return access(marker_.c_str(), F_OK) == 0; }

 private:
  std::string marker_;
  std::atomic<int> processId_{0};
  std::atomic<bool> ended_{false};
  std::thread holder_;
};

// The run over a folder whose one file another program holds.
ProgramResult RunBesideAHeldFile(const RunSandbox& sandbox, std::string* shownFile) {
  Place(sandbox.FilePath("held.wv"));
  HeldFile held(sandbox.FilePath("held.wv"));
  EXPECT_TRUE(held.Held()) << "the helper did not take the file";
  *shownFile = PathForProgram(sandbox.FilePath("held.wv"));
  return sandbox.Run({PathForProgram(sandbox.Files())});
}

TEST_F(WindowsPaths, AFileHeldOpenWithoutSharingIsCountedBad) {
  if (!ProgramUnderTest().windows || WindowsHelper().empty()) GTEST_SKIP() << "the Windows helper holds the file";
  std::string shownFile;
  const ProgramResult result = RunBesideAHeldFile(sandbox, &shownFile);
  const std::string log = ComparableLog(result.out);
  EXPECT_NE(std::string::npos, log.find(ListingCounter(1, 1) + "held.wv   couldn't open! (\"")) << log;
  EXPECT_NE(std::string::npos, log.find("* 1 file is bad.\n")) << log;
  EXPECT_EQ(0u, ReadWholeFile(sandbox.FilePath("BadFiles.txt")).find(shownFile + ReportLineEnd() + "# couldn't open (\""));
}

// The system's own reason, as for every file that cannot be opened (on
// Windows "The process cannot access the file because it is being used by
// another process"; Wine's words are shorter).
TEST_F(WindowsPaths, AFileHeldOpenWithoutSharingNamesTheSystemsReason) {
  if (!ProgramUnderTest().windows || WindowsHelper().empty()) GTEST_SKIP() << "the Windows helper holds the file";
  std::string shownFile;
  const ProgramResult result = RunBesideAHeldFile(sandbox, &shownFile);
  EXPECT_NE(std::string::npos,
            ComparableLog(result.out).find(ListingCounter(1, 1) + "held.wv   couldn't open! (\"Sharing violation\")\n"))
      << result.out;
  EXPECT_EQ(shownFile + ReportLineEnd() + "# couldn't open (\"Sharing violation\")." + ReportLineEnd(),
            ReadWholeFile(sandbox.FilePath("BadFiles.txt")));
}

// The short (8.3) form of a path, as the system gives it (the helper asks).
std::string ShortPath(const std::string& programPath) {
  ProgramRun run = ForProgramUnderTest(ProgramRun{});
  run.arguments = {"short-name", programPath};
  std::string shortPath = RunCommand({"wine", WindowsHelper()}, run).out;
  while (!shortPath.empty() && (shortPath.back() == '\n' || shortPath.back() == '\r')) shortPath.pop_back();
  return shortPath;
}

// A name given in its short form is read as the long name it stands for, so
// that every rule meets the file as it is: the correction file beside the
// long name is used (a damaged pair is not passed as a lossy file), and the
// volume information is refused. The log shows the path as given.
TEST_F(WindowsPaths, AShortNameIsReadAsTheLongNameItStandsFor) {
  if (!ProgramUnderTest().windows || WindowsHelper().empty()) GTEST_SKIP() << "the Windows helper gives short names";
  MakeFolder(sandbox.FilePath("sn"));
  FixtureShape shape = ShortShape(StoredMd5::Correct);
  shape.hybridBitsPerSample = 3;
  shape.writeCorrection = true;
  const WavpackFixture pair = WriteWavpackFixture(sandbox.FilePath("sn/01_long name.wv"), shape);
  // A damaged block of the correction file: the lossless audio is wrong.
  const std::vector<BlockSpan> blocks = FindBlocks(pair.correctionPath);
  ASSERT_FALSE(blocks.empty());
  std::string bytes = ReadWholeFile(pair.correctionPath);
  bytes[blocks.front().offset + blocks.front().size - 8] ^= 0x55;
  WriteWholeFile(pair.correctionPath, bytes);

  const std::string shortFile = ShortPath(drive.Path("sn/01_long name.wv"));
  ASSERT_NE(std::string::npos, shortFile.find('~')) << shortFile;
  const ProgramResult result = sandbox.Run({shortFile});
  EXPECT_NE(std::string::npos, ComparableLog(result.out).find(" Checking file:\n")) << result.out;
  EXPECT_NE(std::string::npos, ComparableLog(result.out).find("* 1 file is bad.\n")) << result.out;

  MakeFolder(sandbox.FilePath("System Volume Information"));
  Place(sandbox.FilePath("System Volume Information/x.wv"));
  MarkAsSystemFolder(drive.Path("System Volume Information"));
  const std::string shortFolder = ShortPath(drive.Path("System Volume Information"));
  ASSERT_NE(std::string::npos, shortFolder.find('~')) << shortFolder;
  const ProgramResult system = sandbox.Run({shortFolder});
  EXPECT_EQ(" Locating all .wv files below '" + shortFolder + "': \n .. system path, skipping.\n", ComparableLog(system.out));
  struct stat status;
  EXPECT_NE(0, stat(sandbox.FilePath("System Volume Information/BadFiles.txt").c_str(), &status));
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The letters and digits a terminal shows, without its control sequences
// (ESC [ ... letter) and without the spaces, which Wine's console draws as
// moves of the cursor as often as not.
std::string ShownCharacters(const std::string& text) {
  std::string kept;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !isalpha(static_cast<unsigned char>(text[i]))) ++i;
      continue;
    }
    if (!isspace(static_cast<unsigned char>(text[i]))) kept += text[i];
  }
  return kept;
}

// The program shares the console of whoever started it, so a code page it
// set would garble that window's text after it ends. It is left alone. Wine
// gives a console to a program started at a terminal, so the helper runs on
// a pseudo-terminal (script), sets OEM 850, runs the program in that console
// and reads the code page back.
TEST_F(WindowsPaths, TheConsolesCodePageIsLeftAsFound) {
  if (!ProgramUnderTest().windows || WindowsHelper().empty()) GTEST_SKIP() << "the Windows helper reads the code page";
  if (!OnPath("script")) GTEST_SKIP() << "script (util-linux) makes the terminal";
  Place(sandbox.FilePath("a.wv"));
  const std::string line = "wine " + ShellQuoted(WindowsHelper()) + " code-page 850 " +
                           ShellQuoted(PathForProgram(ProgramUnderTest().command.back())) + " " +
                           ShellQuoted(PathForProgram(sandbox.Files())) + " </dev/null";
  const ProgramResult result =
      RunCommand({"script", "-qec", line, "/dev/null"}, ForProgramUnderTest(sandbox.RunSettings({})));
  const std::string shown = ShownCharacters(result.out);
  ASSERT_NE(std::string::npos, shown.find("Filechecksout.")) << result.out;
  EXPECT_NE(std::string::npos, shown.find("after850")) << result.out;
}

// The shell puts its arguments in place of "%1", "%2", ... anywhere in the
// registered command: from a folder "dl%201.1" the command must name the
// program in a form without '%' (its short name), or not be registered.
TEST_F(WindowsPaths, AProgramFolderWithAPercentSignIsNeverRegisteredAsIs) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "the registry belongs to the Windows build";
  const std::string folder = sandbox.Root() + "/dl%201.1";
  MakeFolder(folder);
  const std::string copy = folder + "/sonaudit.exe";
  WriteWholeFile(copy, ReadWholeFile(ProgramUnderTest().command.back()));
  chmod(copy.c_str(), 0755);
  const char key[] = "HKCU\\Software\\Classes\\Folder\\shell\\Sonaudit";
  RunInWinePrefix({"wine", "reg", "delete", key, "/f"});
  const ProgramResult result = RunCommand({"wine", copy}, ForProgramUnderTest(sandbox.RunSettings({"--add-menu"})));
  EXPECT_EQ(0, result.exitStatus) << result.out << result.err;
  // Tests beside this one may register their own program meanwhile; none of
  // them lies in this folder.
  const ProgramResult query = RunInWinePrefix({"wine", "reg", "query", std::string(key) + "\\command"});
  EXPECT_EQ(std::string::npos, query.out.find("%201.1")) << query.out;
}

}  // namespace
