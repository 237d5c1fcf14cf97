// Scans of whole folders: the order in which the files of a tree are checked,
// the log of a folder run, and where the report goes and what it holds when
// the folder, the disk or the run itself gets in the way (permissions, a full
// disk, a kill, planted links, link cycles, a file that vanishes). They run
// against the Windows build under Wine too, with Windows paths, except where
// a case cannot arise on Windows; each such case says why.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/inotify.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/deep_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/wine_prefix_copy.h"
#include "e2e/run_sandbox.h"
#include "e2e/own_mount_namespace.h"
#include "e2e/without_override.h"
#include "common/ram_disk.h"
#include "common/scratch_folder.h"
#include "gtest/gtest.h"

namespace {

// ---- Files and what their check prints --------------------------------------

// The bytes of one kind of file, what its check prints after the file's
// name, and the reasons its report entry gives (none: the file passes).
struct FileKind {
  std::string bytes;
  std::string verdict;
  std::vector<std::string> reasons;
};

struct FileKinds {
  FileKind good, noMd5Sum, wrongMd5, notAudio, unopenable, vanished;
};

const char* const kNotAudioMessage = "not compatible with this version of WavPack file!";

// Short fixtures (two blocks of audio), so that a tree of dozens checks quickly.
FileKinds MakeFileKinds() {
  ScratchFolder workshop;
  FixtureShape shape;
  shape.frames = 8820;
  FileKinds kinds;
  kinds.good = {ReadWholeFile(WriteWavpackFixture(workshop.Path() + "/good.wv", shape).path), "OK \n", {}};

  shape.md5 = StoredMd5::FlagOnly;
  kinds.noMd5Sum = {ReadWholeFile(WriteWavpackFixture(workshop.Path() + "/nosum.wv", shape).path),
                    "   \n\t\tCouldn't read MD5 hash.\n",
                    {"Couldn't read MD5 hash."}};

  shape.md5 = StoredMd5::Wrong;
  WavpackFixture wrong = WriteWavpackFixture(workshop.Path() + "/wrong.wv", shape);
  kinds.wrongMd5.bytes = ReadWholeFile(wrong.path);
  kinds.wrongMd5.reasons = {"  md5: " + wrong.storedMd5, " data: " + wrong.dataMd5,
                            "Data didn't match stored MD5 hash."};
  kinds.wrongMd5.verdict = "   \n";
  for (const std::string& reason : kinds.wrongMd5.reasons) kinds.wrongMd5.verdict += "\t\t" + reason + "\n";

  kinds.notAudio = {"These are not audio files.\n",
                    std::string(" couldn't open! (\"") + kNotAudioMessage + "\")\n",
                    {std::string("couldn't open (\"") + kNotAudioMessage + "\")."}};
  // What a file that is there but cannot be opened, or is gone, gets: the
  // system's reason (Wine's wording under Wine); its bytes are those of a
  // good file.
  const bool windows = ProgramUnderTest().windows;
  for (auto kind : {std::make_pair(&kinds.unopenable, windows ? "Access denied" : "Permission denied"),
                    std::make_pair(&kinds.vanished, windows ? "File not found" : "No such file or directory")}) {
    const std::string message = kind.second;
    *kind.first = {kinds.good.bytes, " couldn't open! (\"" + message + "\")\n",
                   {"couldn't open (\"" + message + "\")."}};
  }
  return kinds;
}

const FileKinds& Kinds() {
  static const FileKinds kinds = MakeFileKinds();
  return kinds;
}

// A file as the program must list it.
struct Listed {
  std::string path;
  const FileKind* kind;
};

void MakeFoldersAbove(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0755);
}

// Writes a file of this kind at root/relativePath, with the folders above it.
Listed Place(const std::string& root, const std::string& relativePath, const FileKind& kind) {
  const std::string path = root + "/" + relativePath;
  MakeFoldersAbove(path);
  WriteWholeFile(path, kind.bytes);
  return {path, &kind};
}

void Append(std::vector<Listed>* to, const std::vector<Listed>& more) {
  to->insert(to->end(), more.begin(), more.end());
}

// The subfolders of a folder in the order the program's platform lists them,
// links to folders included: the finder searches them in that order.
std::vector<std::string> SubfoldersInListingOrder(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      struct stat status;
      if (name != "." && name != ".." && stat((folder + "/" + name).c_str(), &status) == 0 &&
          S_ISDIR(status.st_mode))
        names.push_back(name);
    }
    closedir(listing);
  }
  // Wine, like NTFS, hands out a folder's entries sorted by name, letter case
  // aside (the names here are ASCII).
  if (ProgramUnderTest().windows) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
  }
  return names;
}

std::string ReadIfThere(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

std::string LinkTarget(const std::string& path) {
  char target[PATH_MAX];
  ssize_t length = readlink(path.c_str(), target, sizeof target);
  return length < 0 ? std::string() : std::string(target, length);
}

// ---- The expected log and report --------------------------------------------

// Folders of this machine that a test has made drives of the Windows
// program ("M:"), while that test runs.
std::map<std::string, std::string>& DriveFolders() {
  static std::map<std::string, std::string> drives;
  return drives;
}

// A path of this machine as the program under test names it: the Windows
// build sees Z:\... with backslashes, or a drive of the test's own. One
// conversion per folder.
std::string ForProgram(const std::string& hostPath) {
  if (!ProgramUnderTest().windows) return hostPath;
  for (const auto& drive : DriveFolders()) {
    if (hostPath != drive.first && hostPath.compare(0, drive.first.size() + 1, drive.first + "/") != 0) continue;
    std::string path = drive.second + hostPath.substr(drive.first.size());
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }
  static std::map<std::string, std::string> folders;
  const size_t slash = hostPath.rfind('/');
  const std::string folder = hostPath.substr(0, slash);
  if (folders.find(folder) == folders.end()) folders[folder] = PathForProgram(folder);
  return folders[folder] + "\\" + hostPath.substr(slash + 1);
}

// The abort of a failed report write, naming the report and the system's
// reason for a full disk.
std::string WriteFailure(const std::string& reportPath) {
  const char* full = ProgramUnderTest().windows ? "Disk full" : "No space left on device";
  return "\nError writing to '" + ForProgram(reportPath) + "' (\"" + full + "\")\n... aborting.\n";
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A folder is announced with its path; the root of a mounted file system,
// like a drive, with the drive form. Nothing found ends the run only where
// every folder was read.
std::string LocatingLines(const std::string& hostTarget, size_t found, bool drive = false, bool everyFolderRead = true) {
  const std::string target = ForProgram(hostTarget);
  std::string log = drive ? " Locating all .wv files on drive " + target + " \n"
                          : " Locating all .wv files below '" + target + "': \n";
  if (found != 0) return log + " .. " + std::to_string(found) + " found.\n";
  return log + (everyFolderRead ? " .. none found, aborting.\n" : " .. none found.\n");
}

// The lines of the files, a header wherever the folder changes (a bare drive
// such as M: without a colon after it), each counted against the whole run's
// total. Linux folder names that differ in letter case are different
// folders; Windows folder names are not.
std::string ListingLines(const std::vector<Listed>& files, size_t total) {
  const bool windows = ProgramUnderTest().windows;
  std::string log;
  std::string shownFolder;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string path = ForProgram(files[i].path);
    const size_t separator = path.rfind(windows ? '\\' : '/');
    const std::string folder = path.substr(0, separator);
    if (windows ? !SameIgnoringCase(folder, shownFolder) : folder != shownFolder) {
      // A drive's top is named with its separator ("M:\"), every other
      // folder with a colon after it.
      log += "\n> " + folder + (windows && folder.size() == 2 && folder[1] == ':' ? "\\\n" : ":\n");
      shownFolder = folder;
    }
    log += ListingCounter(i + 1, total) + path.substr(separator + 1) + "  " + files[i].kind->verdict;
  }
  return log;
}

size_t BadCount(const std::vector<Listed>& files) {
  size_t bad = 0;
  for (const Listed& file : files) bad += file.kind->reasons.empty() ? 0 : 1;
  return bad;
}

// A folder the search could not read, with the system's message.
struct UnreadFolder {
  std::string path;  // on this machine
  std::string message;
};

// The exit status of a run that lists these files and folders it could not read.
int ExpectedStatus(const std::vector<Listed>& files, const std::vector<UnreadFolder>& unread = {}) {
  if (files.empty() && unread.empty()) return kNothingCheckedStatus;
  return BadCount(files) != 0 || !unread.empty() ? kProblemsFoundStatus : 0;
}

// A RAM disk of 1 MiB mounted at the sandbox's folder "volume" for one test
// of a small or full drive (mounting needs root); whyNot says why it is not.
struct SmallVolume {
  std::unique_ptr<TmpfsMount> disk;
  std::string path;
  std::string whyNot;
};

SmallVolume MountSmallVolume(const RunSandbox& sandbox) {
  SmallVolume volume;
  volume.path = sandbox.Root() + "/volume";
  if (geteuid() != 0) {
    volume.whyNot = "mounting a small tmpfs needs root";
    return volume;
  }
  mkdir(volume.path.c_str(), 0755);
  volume.disk.reset(new TmpfsMount(volume.path, 1 << 20));
  if (!volume.disk->Mounted()) volume.whyNot = "cannot mount a tmpfs at " + volume.path + " (" + volume.disk->Error() + ")";
  return volume;
}

// The log of a folder run. A folder passed over as already searched is named
// after the count line, in the order met; then a folder that could not be
// read, which keeps the report and takes the green verdict away.
std::string ExpectedLog(const std::string& target, const std::vector<Listed>& files, const std::string& reportPath,
                        bool drive = false, const std::vector<UnreadFolder>& unread = {},
                        const std::vector<std::string>& repeated = {}) {
  std::string log = LocatingLines(target, files.size(), drive, unread.empty());
  for (const std::string& folder : repeated) log += " .. folder '" + ForProgram(folder) + "' already searched, skipped.\n";
  for (const UnreadFolder& folder : unread)
    log += " .. couldn't read folder '" + ForProgram(folder.path) + "' (\"" + folder.message + "\").\n";
  if (files.empty() && unread.empty()) return log;
  log += ListingLines(files, files.size()) + kRule;
  const size_t bad = BadCount(files);
  if (bad == 0 && unread.empty()) return log + (files.size() == 1 ? " File checks out.\n" : " All files check out.\n");
  if (bad != 0)
    log += "* " + std::to_string(bad) + (bad == 1 ? " file is" : " files are") + " bad.\n";
  else if (!files.empty())
    log += files.size() == 1 ? " The file found checks out.\n" : " All files found check out.\n";
  if (!unread.empty())
    log += "* " + std::to_string(unread.size()) + (unread.size() == 1 ? " folder" : " folders") + " couldn't be read.\n";
  return log + ReportNotice(ForProgram(reportPath));
}

std::string ReportEntry(const Listed& file) {
  if (file.kind->reasons.empty()) return "";
  std::string entry = ForProgram(file.path) + ReportLineEnd();
  for (const std::string& reason : file.kind->reasons) entry += "# " + reason + ReportLineEnd();
  return entry;
}

// The unread folders' entries come before the files'.
std::string ExpectedReport(const std::vector<Listed>& files, const std::vector<UnreadFolder>& unread = {}) {
  std::string report;
  for (const UnreadFolder& folder : unread)
    report += ForProgram(folder.path) + ReportLineEnd() + "# couldn't read folder (\"" + folder.message + "\")." + ReportLineEnd();
  for (const Listed& file : files) report += ReportEntry(file);
  return report;
}

// ---- Surroundings -----------------------------------------------------------

class FolderScan : public testing::Test {};

// A copy of the Windows program's Wine prefix for one test (CopyWinePrefix),
// with a Wine server of its own, for runs that the shared server cannot
// serve: a drive letter of the test's own, or a server without the power to
// override file permissions (Wine's server, not the program, opens and
// creates the files). The server starts with the first run, under the same
// `before` command as the programs, and is stopped at the end of the test.
class OwnWinePrefix {
 public:
  OwnWinePrefix(const std::string& path, const std::vector<std::string>& before) : path_(path), before_(before) {
    error_ = CopyWinePrefix(WinePrefix(), path_);
    if (!error_.empty()) ADD_FAILURE() << error_;
  }
  ~OwnWinePrefix() {
    for (const std::string& host : drives_) DriveFolders().erase(host);
    if (serverStarted_) RunCommand({"wineserver", "-k"}, InPrefix(ProgramRun{}));
  }
  OwnWinePrefix(const OwnWinePrefix&) = delete;
  OwnWinePrefix& operator=(const OwnWinePrefix&) = delete;

  // Empty when the prefix is ready.
  const std::string& Error() const { return error_; }

  // Makes a folder of this machine the drive `letter` of the programs run
  // here, and of the paths the test expects them to print.
  bool AddDrive(char letter, const std::string& hostFolder) {
    const std::string link = path_ + "/dosdevices/" + std::string(1, static_cast<char>(tolower(letter))) + ":";
    if (symlink(hostFolder.c_str(), link.c_str()) != 0) return false;
    DriveFolders()[hostFolder] = std::string(1, static_cast<char>(toupper(letter))) + ":";
    drives_.push_back(hostFolder);
    return true;
  }

  // Runs the Windows program here, as RunProgram runs it in the shared prefix.
  ProgramResult Run(const ProgramRun& run) {
    if (!serverStarted_) {
      serverStarted_ = true;
      // As RunProgram does: the server and Wine's services are started first,
      // with their output going nowhere, so that they do not hold the
      // program's output pipes open after it ends.
      const char* const startServer =
          "wineserver -p60 </dev/null >/dev/null 2>&1; winepath -w / </dev/null >/dev/null 2>&1";
      RunCommand(Joined(before_, {"sh", "-c", startServer}), InPrefix(ProgramRun{}));
    }
    ProgramResult result = RunCommand(Joined(before_, ProgramUnderTest().command), InPrefix(run));
    for (std::string* text : {&result.out, &result.err}) {
      size_t kept = 0;
      for (size_t i = 0; i < text->size(); ++i) {
        if ((*text)[i] != '\r' || i + 1 >= text->size() || (*text)[i + 1] != '\n') (*text)[kept++] = (*text)[i];
      }
      text->resize(kept);
    }
    return result;
  }

 private:
  ProgramRun InPrefix(ProgramRun run) const {
    for (const std::string& setting : WineSettings(path_)) run.environment.push_back(setting);
    return run;
  }

  std::string path_;
  std::vector<std::string> before_;
  std::string error_;
  bool serverStarted_ = false;
  std::vector<std::string> drives_;
};

// The program without the power to override file permissions (see
// WithoutOverride). Under Wine the server needs the same, so the run gets a
// prefix and a server of its own.
class ProgramWithoutOverride {
 public:
  explicit ProgramWithoutOverride(const RunSandbox& sandbox) {
    before_ = WithoutOverride(&whyNot_);
    if (before_.empty() || !ProgramUnderTest().windows) return;
    prefix_.reset(new OwnWinePrefix(sandbox.Root() + "/wineprefix", before_));
    whyNot_ = prefix_->Error();
  }

  // Empty when the program can be run so.
  const std::string& WhyNot() const { return whyNot_; }

  ProgramResult Run(const ProgramRun& run) {
    if (prefix_) return prefix_->Run(run);
    if (before_.empty()) return RunProgram(run);
    return RunCommand(Joined(before_, ProgramUnderTest().command), run);
  }

 private:
  std::vector<std::string> before_;
  std::unique_ptr<OwnWinePrefix> prefix_;
  std::string whyNot_;
};

// A folder's permission bits for one test, opened again at its end so that
// the scratch folder can be removed by a user without privileges too.
class FolderMode {
 public:
  FolderMode(const std::string& path, mode_t mode) : path_(path) { chmod(path.c_str(), mode); }
  ~FolderMode() { chmod(path_.c_str(), 0755); }

 private:
  std::string path_;
};

// ---- Order and log of whole trees -------------------------------------------

// Each folder's files sorted by path with A-Z folded to a-z and bytes compared
// unsigned; every subfolder's files before its parent's; only .wv names, in
// any letter case, and no folder however it is named.
TEST_F(FolderScan, ChecksEveryWvFileInTheFindersOrder) {
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();

  std::map<std::string, std::vector<Listed>> subfolderFiles;
  subfolderFiles["sub1"] = {Place(t, "sub1/deep/e.wv", kinds.notAudio), Place(t, "sub1/d.wv", kinds.good)};
  subfolderFiles["sub2"] = {Place(t, "sub2/c.wv", kinds.good)};
  subfolderFiles["disc.wv"] = {Place(t, "disc.wv/album.wv", kinds.good)};
  subfolderFiles["zz"] = {Place(t, "zz/a.wv", kinds.good)};
  mkdir((t + "/empty").c_str(), 0755);
  // The folder's own files, in the order they must be listed: "_" (between Z
  // and a) before letters, digits compared as text, bytes from 128 up last.
  std::vector<Listed> ownFiles = {
      Place(t, "a.wv", kinds.good),           Place(t, "a_b.wv", kinds.good),
      Place(t, "aab.wv", kinds.good),         Place(t, "B.wv", kinds.good),
      Place(t, "C.WV", kinds.good),           Place(t, "track10.wv", kinds.good),
      Place(t, "track2.wv", kinds.noMd5Sum),  Place(t, "zz.wv", kinds.good),
  };
  // Under Wine a UTF-8 name reaches the program in its ANSI code page, which
  // depends on the locale: the bytes from 128 up are checked on Linux.
  if (!ProgramUnderTest().windows) ownFiles.push_back(Place(t, "\xc3\xa9t\xc3\xa9.wv", kinds.good));  // "été"
  WriteWholeFile(t + "/notes.txt", "not listed\n");
  WriteWholeFile(t + "/a.wvc", kinds.good.bytes);
  WriteWholeFile(t + "/BadFiles.txt", std::string(5000, 'o'));  // an earlier run's report

  std::vector<Listed> expected;
  for (const std::string& name : SubfoldersInListingOrder(t)) Append(&expected, subfolderFiles[name]);
  Append(&expected, ownFiles);

  ProgramResult result = sandbox.Run({ForProgram(t)});
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(ExpectedLog(t, expected, t + "/BadFiles.txt"), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedStatus(expected), result.exitStatus);
  EXPECT_EQ(ExpectedReport(expected), ReadWholeFile(t + "/BadFiles.txt")) << "emptied at the start";
  EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(sandbox.Temp()));
}

// Small trees whose order does not depend on the platform's listing (no
// folder holds two subfolders that contribute files).
struct SmallTreeCase {
  const char* name;
  std::vector<std::pair<const char*, FileKind FileKinds::*>> files;  // in the expected order
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const SmallTreeCase& tree, std::ostream* out) { *out << tree.name; }

class SmallTree : public testing::TestWithParam<SmallTreeCase> {};

const SmallTreeCase kSmallTrees[] = {
    {"OneFileChecksOut", {{"sub/only.wv", &FileKinds::good}}},
    {"OneFileBad", {{"inner/a.wv", &FileKinds::good}, {"b.wv", &FileKinds::notAudio}}},
    {"AllFilesCheckOut", {{"one/two/a.wv", &FileKinds::good}, {"one/b.wv", &FileKinds::good},
                          {"c.wv", &FileKinds::good}}},
    {"EveryFileBad", {{"x/y.wv", &FileKinds::noMd5Sum}, {"x/z.wv", &FileKinds::wrongMd5},
                      {"z.wv", &FileKinds::notAudio}}},
};

// An earlier report in the folder is emptied at the start and replaced by
// this run's, or removed when every file checks out.
TEST_P(SmallTree, LogAndReport) {
  RunSandbox sandbox;
  const std::string t = sandbox.Files();
  WriteWholeFile(t + "/BadFiles.txt", "an earlier report that is longer than this run's will be\r\n");
  std::vector<Listed> files;
  for (const auto& file : GetParam().files) files.push_back(Place(t, file.first, Kinds().*file.second));

  ProgramResult result = sandbox.Run({ForProgram(t)});
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(ExpectedLog(t, files, t + "/BadFiles.txt"), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedStatus(files), result.exitStatus);
  if (BadCount(files) > 0)
    EXPECT_EQ(ExpectedReport(files), ReadWholeFile(t + "/BadFiles.txt"));
  else
    EXPECT_FALSE(Exists(t + "/BadFiles.txt")) << "the report is removed when every file checks out";
  EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(sandbox.Temp()));
}

INSTANTIATE_TEST_SUITE_P(FolderScan, SmallTree, testing::ValuesIn(kSmallTrees),
                         [](const testing::TestParamInfo<SmallTreeCase>& info) { return info.param.name; });

// No .wv file: neither a .wvc, nor a folder named like one, nor other files.
// Nothing is checked, and the report of an earlier run goes: it speaks of
// files no longer there (an emptied folder, a drive's mount point with the
// drive gone).
TEST_F(FolderScan, NoneFoundRemovesAnEarlierReport) {
  RunSandbox sandbox;
  const std::string t = sandbox.Files();
  WriteWholeFile(t + "/x.wvc", Kinds().good.bytes);
  WriteWholeFile(t + "/notes.txt", "text\n");
  Place(t, "album.wv/cover.jpg", Kinds().notAudio);
  WriteWholeFile(t + "/BadFiles.txt", "an earlier report\r\n");

  ProgramResult result = sandbox.Run({ForProgram(t)});
  EXPECT_EQ(LocatingLines(t, 0), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(kNothingCheckedStatus, result.exitStatus);
  EXPECT_FALSE(Exists(t + "/BadFiles.txt")) << "the earlier report speaks of files no longer there";
  EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(sandbox.Temp()));
}

// On Linux two folders whose names differ only in letter case are two
// folders, and each gets its own header.
TEST_F(FolderScan, FoldersDifferingOnlyInCaseGetTheirOwnHeaders) {
  if (ProgramUnderTest().windows)
    GTEST_SKIP() << "on Windows two names that differ only in letter case name one folder: no disk holds both";
  RunSandbox sandbox;
  const std::string t = sandbox.Files();
  std::map<std::string, std::vector<Listed>> subfolderFiles;
  subfolderFiles["Disc"] = {Place(t, "Disc/a.wv", Kinds().good)};
  subfolderFiles["disc"] = {Place(t, "disc/b.wv", Kinds().good)};
  std::vector<Listed> expected;
  for (const std::string& name : SubfoldersInListingOrder(t)) Append(&expected, subfolderFiles[name]);

  ProgramResult result = sandbox.Run({t});
  const std::string log = ComparableLog(result.out);
  EXPECT_EQ(ExpectedLog(t, expected, ""), log) << result.err;
  size_t headers = 0;
  for (size_t at = log.find("\n> "); at != std::string::npos; at = log.find("\n> ", at + 1)) ++headers;
  EXPECT_EQ(2u, headers);
}

// A deep tree whose paths reach the platform's limit: on Linux past 255
// characters but within PATH_MAX (beyond it, see the long-path test); on
// Windows up to exactly 259 characters, the most its path buffers hold.
TEST_F(FolderScan, FindsFilesBelowLongPaths) {
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  const bool windows = ProgramUnderTest().windows;
  const size_t deepest = windows ? 259 : 400;  // the length of the deepest file's path as the program sees it
  const std::string deepName = "/deep.wv";
  // Folders of up to 40 characters, the last one cut so that the deepest
  // file's path has exactly the length wanted.
  const size_t base = ForProgram(t + "/x").size() - 2;
  std::string deep;
  std::vector<std::string> levels;
  for (int level = 0; base + 1 + deep.size() + deepName.size() < deepest; ++level) {
    const size_t room = deepest - (base + 1 + deep.size() + deepName.size()) - (level == 0 ? 0 : 1);
    std::string name = "level" + std::to_string(level) + "-" + std::string(40, 'x');
    if (room < name.size()) name.resize(room);
    deep += (level == 0 ? "" : "/") + name;
    levels.push_back(deep);
  }
  ASSERT_GE(levels.size(), 4u);
  std::vector<Listed> expected = {Place(t, deep + "/bad.wv", kinds.notAudio), Place(t, deep + deepName, kinds.good),
                                  Place(t, levels[2] + "/middle.wv", kinds.good), Place(t, "top.wv", kinds.good)};
  ASSERT_EQ(deepest, ForProgram(expected[1].path).size());
  ASSERT_LT(expected[1].path.size(), static_cast<size_t>(PATH_MAX));

  ProgramResult result = sandbox.Run({ForProgram(t)});
  EXPECT_EQ(ExpectedLog(t, expected, t + "/BadFiles.txt"), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedReport(expected), ReadWholeFile(t + "/BadFiles.txt"));
}

// A link to another folder is entered; a link back to a folder that is
// being searched is not, directly or through another link, and a second
// link to a folder already searched is not followed again: the search ends,
// lists each file once, and names every folder it passed over. (Wine shows
// the Windows program a Unix link to a folder as a reparse point, as
// Windows shows a junction.)
TEST_F(FolderScan, FollowsFolderLinksOnceAndNamesEachSkip) {
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  const std::string other = sandbox.Root() + "/other";
  mkdir(other.c_str(), 0755);
  WriteWholeFile(other + "/o.wv", kinds.notAudio.bytes);
  ASSERT_EQ(0, symlink(t.c_str(), (other + "/back").c_str()));
  Listed inSub = Place(t, "sub/b.wv", kinds.good);
  ASSERT_EQ(0, symlink("..", (t + "/sub/up").c_str()));
  ASSERT_EQ(0, symlink(other.c_str(), (t + "/sub/elsewhere").c_str()));
  ASSERT_EQ(0, symlink(other.c_str(), (t + "/again").c_str()));  // a diamond: two links to other
  Listed top = Place(t, "a.wv", kinds.good);

  // Whichever link to other is met first is followed; the search meets the
  // folders in the listings' order.
  const bool againFirst = SubfoldersInListingOrder(t).front() == "again";
  std::vector<std::string> repeated;
  if (againFirst) repeated.push_back(t + "/again/back");
  for (const std::string& name : SubfoldersInListingOrder(t + "/sub"))
    repeated.push_back(t + "/sub/" + name + (name == "elsewhere" && !againFirst ? "/back" : ""));
  if (!againFirst) repeated.push_back(t + "/again");
  const std::string through = againFirst ? t + "/again" : t + "/sub/elsewhere";
  std::vector<Listed> expected = {{through + "/o.wv", &kinds.notAudio}, inSub, top};

  ProgramRun run = sandbox.RunSettings({ForProgram(t)});
  run.timeoutSeconds = 60;
  ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut) << "the search went round the cycle";
  EXPECT_EQ(ExpectedLog(t, expected, t + "/BadFiles.txt", false, {}, repeated), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedReport(expected), ReadWholeFile(t + "/BadFiles.txt"));
}

// A link to the root or to a folder above the one given (a build folder's
// link to "/" or to the home) is passed over with one line naming it: the
// search stays below the folder given, and nothing beside it is checked.
TEST_F(FolderScan, ALinkToAFolderAboveTheSearchIsPassedOver) {
  // Wine gives the root and every file system mounted without a drive
  // letter the volume serial 0: no identity there tells the root from
  // another disk's top, and such a link is followed.
  if (ProgramUnderTest().windows) GTEST_SKIP() << "Wine gives the root no volume serial to know it by";
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  WriteWholeFile(sandbox.Root() + "/beside.wv", kinds.notAudio.bytes);
  Listed top = Place(t, "a.wv", kinds.good);
  mkdir((t + "/build").c_str(), 0755);
  ASSERT_EQ(0, symlink("/", (t + "/build/z:").c_str()));
  ASSERT_EQ(0, symlink(sandbox.Root().c_str(), (t + "/home").c_str()));

  ProgramRun run = sandbox.RunSettings({ForProgram(t)});
  run.timeoutSeconds = 60;
  const ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut) << "the search went over the whole machine";
  std::string above;
  for (const std::string& name : SubfoldersInListingOrder(t)) {
    const std::string link = name == "build" ? t + "/build/z:" : t + "/home";
    above += " .. link '" + ForProgram(link) + "' leads to a folder above the search, skipped.\n";
  }
  std::string expected = ExpectedLog(t, {top}, t + "/BadFiles.txt");
  expected.insert(LocatingLines(t, 1, false, true).size(), above);
  EXPECT_EQ(expected, ComparableLog(result.out)) << result.err;
  EXPECT_EQ(0, result.exitStatus);

  // The JSON lines name the link as skipped, with its own reason.
  run.arguments.insert(run.arguments.begin(), "--json");
  const ProgramResult json = RunProgram(run);
  EXPECT_NE(std::string::npos,
            json.out.find("{\"type\":\"skipped\",\"path\":\"" + t + "/home\",\"why\":\"link above the search\"}"))
      << json.out;
}

// ---- Permissions ------------------------------------------------------------

// Wine's text for ERROR_ACCESS_DENIED, without its closing period.
const char* const kWineAccessDenied = "Access denied";

// The system's message for a folder the user may not list.
std::string AccessDenied() { return ProgramUnderTest().windows ? kWineAccessDenied : "Permission denied"; }

// A subfolder that cannot be opened is named with the system's message, in
// the log and the report, and the run cannot end green: the damaged file it
// holds went unchecked. Its siblings and the folder's own files are checked.
// A folder holding nothing readable still gets its report.
TEST_F(FolderScan, NamesAFolderThatCannotBeOpened) {
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  Place(t, "locked/hidden.wv", kinds.notAudio);
  Place(t, "locked/inner/deeper.wv", kinds.good);
  std::vector<Listed> expected = {Place(t, "open/b.wv", kinds.good), Place(t, "c.wv", kinds.good)};
  ProgramWithoutOverride program(sandbox);
  if (!program.WhyNot().empty()) GTEST_SKIP() << program.WhyNot();
  FolderMode locked(t + "/locked", 0);
  const std::vector<UnreadFolder> unread = {{t + "/locked", AccessDenied()}};

  ProgramResult result = program.Run(sandbox.RunSettings({ForProgram(t)}));
  EXPECT_EQ(ExpectedLog(t, expected, t + "/BadFiles.txt", false, unread), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedStatus(expected, unread), result.exitStatus);
  EXPECT_EQ(ExpectedReport(expected, unread), ReadWholeFile(t + "/BadFiles.txt"));

  // Nothing else to find: the folder is still named, reported and summed up.
  const std::string only = t + "/open";
  ASSERT_EQ(0, rename((t + "/locked").c_str(), (only + "/locked").c_str()));
  ASSERT_EQ(0, unlink((only + "/b.wv").c_str()));
  const std::vector<UnreadFolder> unreadBelow = {{only + "/locked", AccessDenied()}};
  result = program.Run(sandbox.RunSettings({ForProgram(only)}));
  EXPECT_EQ(ExpectedLog(only, {}, only + "/BadFiles.txt", false, unreadBelow), ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(ExpectedStatus({}, unreadBelow), result.exitStatus);
  EXPECT_EQ(ExpectedReport({}, unreadBelow), ReadWholeFile(only + "/BadFiles.txt"));
  ASSERT_EQ(0, rename((only + "/locked").c_str(), (t + "/locked").c_str()));
}

// A file that cannot be read is still listed, and listed bad: an archive
// whose file could not be checked has not been proven intact.
TEST_F(FolderScan, AFileThatCannotBeReadIsListedBad) {
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  std::vector<Listed> expected = {Place(t, "a.wv", kinds.good), Place(t, "b-locked.wv", kinds.unopenable),
                                  Place(t, "c.wv", kinds.good)};
  ProgramWithoutOverride program(sandbox);
  if (!program.WhyNot().empty()) GTEST_SKIP() << program.WhyNot();
  FolderMode locked(expected[1].path, 0);

  ProgramResult result = program.Run(sandbox.RunSettings({ForProgram(t)}));
  EXPECT_EQ(ExpectedLog(t, expected, t + "/BadFiles.txt"), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedStatus(expected), result.exitStatus);
  EXPECT_EQ(ExpectedReport(expected), ReadWholeFile(t + "/BadFiles.txt"));
}

// A folder the report cannot be written to: the report goes to the
// temporary folder under the first name no file has, and never replaces an
// earlier one, this program's own included.
TEST_F(FolderScan, ReadOnlyFolderReportsToTheTemporaryFolder) {
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  std::vector<Listed> files = {Place(t, "a.wv", kinds.good), Place(t, "b.wv", kinds.notAudio)};
  WriteWholeFile(sandbox.ReportPath(), "an earlier report\r\n");
  WriteWholeFile(sandbox.ReportPath("TEMP_BadFiles-0.txt"), "another\r\n");
  ProgramWithoutOverride program(sandbox);
  if (!program.WhyNot().empty()) GTEST_SKIP() << program.WhyNot();
  FolderMode readOnly(t, 0555);

  for (const char* reportName : {"TEMP_BadFiles-1.txt", "TEMP_BadFiles-2.txt"}) {
    SCOPED_TRACE(reportName);
    ProgramResult result = program.Run(sandbox.RunSettings({ForProgram(t)}));
    EXPECT_EQ(ExpectedLog(t, files, sandbox.ReportPath(reportName)), ComparableLog(result.out)) << result.err;
    EXPECT_EQ(ExpectedStatus(files), result.exitStatus);
    EXPECT_EQ(ExpectedReport(files), ReadWholeFile(sandbox.ReportPath(reportName)));
  }
  EXPECT_EQ("an earlier report\r\n", ReadWholeFile(sandbox.ReportPath()));
  EXPECT_EQ("another\r\n", ReadWholeFile(sandbox.ReportPath("TEMP_BadFiles-0.txt")));
  EXPECT_EQ(ExpectedReport(files), ReadWholeFile(sandbox.ReportPath("TEMP_BadFiles-1.txt")))
      << "the second run took a new name";
  std::vector<std::string> names = {"TEMP_BadFiles-0.txt", "TEMP_BadFiles-1.txt", "TEMP_BadFiles-2.txt",
                                    "TEMP_BadFiles.txt"};
  EXPECT_EQ(names, ScratchFolder::NamesIn(sandbox.Temp()));
  EXPECT_EQ((std::vector<std::string>{"a.wv", "b.wv"}), ScratchFolder::NamesIn(t));
}

// ---- Planted links ----------------------------------------------------------

// The report's name is a link somebody planted. The program must not write
// through it: neither empty nor fill the file it leads to, nor create one
// where a dangling link points.
struct PlantedLinkCase {
  const char* name;
  bool besideTarget;       // the link is BadFiles.txt in the target folder; else TEMP_BadFiles.txt
  bool dangling;           // it leads to a name that nothing has
  const char* reportName;  // where the report must land in the temporary folder
  bool toFolder = false;   // it leads to a folder
};

void PrintTo(const PlantedLinkCase& planted, std::ostream* out) { *out << planted.name; }

// Wine shows the Windows program a Unix link as the file or folder it leads
// to, never as a link (a reparse point), and cannot make a Windows link.
class PlantedReportLink : public testing::TestWithParam<PlantedLinkCase> {
 protected:
  void SetUp() override {
    if (ProgramUnderTest().windows)
      GTEST_SKIP() << "under Wine no link can be planted that the Windows program could tell from a file";
  }
};

const PlantedLinkCase kPlantedLinks[] = {
    {"LinkToFileBesideTarget", true, false, "TEMP_BadFiles.txt"},
    {"DanglingLinkBesideTarget", true, true, "TEMP_BadFiles.txt"},
    {"LinkToFileInTemporaryFolder", false, false, "TEMP_BadFiles-0.txt"},
    {"DanglingLinkInTemporaryFolder", false, true, "TEMP_BadFiles-0.txt"},
    // A planted link to a folder is passed over like any other link (and
    // like a real folder of that name).
    {"LinkToFolderInTemporaryFolder", false, false, "TEMP_BadFiles-0.txt", true},
};

TEST_P(PlantedReportLink, LeavesTheLinkTargetAlone) {
  const PlantedLinkCase& planted = GetParam();
  RunSandbox sandbox;
  const std::string t = sandbox.Files();
  std::vector<Listed> files = {Place(t, "a.wv", Kinds().notAudio), Place(t, "b.wv", Kinds().good)};
  const std::string elsewhere = sandbox.Root() + "/elsewhere";
  mkdir(elsewhere.c_str(), 0755);
  const std::string linkTarget =
      elsewhere + (planted.dangling ? "/absent.txt" : planted.toFolder ? "/folder" : "/precious.txt");
  if (planted.toFolder)
    mkdir(linkTarget.c_str(), 0755);
  else if (!planted.dangling)
    WriteWholeFile(linkTarget, "precious\r\n");
  const std::string link = planted.besideTarget ? t + "/BadFiles.txt" : sandbox.ReportPath();
  ASSERT_EQ(0, symlink(linkTarget.c_str(), link.c_str()));
  // A folder where the report would go sends the run to the temporary folder.
  if (!planted.besideTarget) mkdir((t + "/BadFiles.txt").c_str(), 0755);

  ProgramResult result = sandbox.Run({t});
  EXPECT_EQ(ExpectedLog(t, files, sandbox.ReportPath(planted.reportName)), ComparableLog(result.out))
      << result.err;
  EXPECT_EQ(ExpectedStatus(files), result.exitStatus);
  EXPECT_EQ(ExpectedReport(files), ReadIfThere(sandbox.ReportPath(planted.reportName)));
  EXPECT_EQ(linkTarget, LinkTarget(link)) << "the link itself stays";
  if (planted.dangling)
    EXPECT_FALSE(Exists(linkTarget)) << "nothing is created where the link points";
  else if (planted.toFolder)
    EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(linkTarget));
  else
    EXPECT_EQ("precious\r\n", ReadWholeFile(linkTarget));
}

INSTANTIATE_TEST_SUITE_P(FolderScan, PlantedReportLink, testing::ValuesIn(kPlantedLinks),
                         [](const testing::TestParamInfo<PlantedLinkCase>& info) { return info.param.name; });

// ---- A drive ----------------------------------------------------------------

// The root of a mounted file system (on Windows a drive) is scanned like a
// drive. The system's folders at its top (recycle bins and volume
// information on Windows, marked hidden and system as Windows marks them;
// lost+found and the freedesktop trash on Linux) are not searched, the
// recycle bins in any letter case; deeper folders of those names are. A target inside one is not scanned at all. On a Linux file
// system, which Windows never writes, folders named as Windows's are albums
// like any other, and a damaged file in one is found.
TEST_F(FolderScan, DriveScanPassesOverTheSystemFoldersAtItsTop) {
  RunSandbox sandbox;
  const std::string volume = sandbox.Root() + "/volume";
  mkdir(volume.c_str(), 0755);
  // Under Wine any folder can be made a drive, in a prefix of the test's own.
  std::unique_ptr<TmpfsMount> disk;
  std::unique_ptr<OwnWinePrefix> prefix;
  if (ProgramUnderTest().windows) {
    prefix.reset(new OwnWinePrefix(sandbox.Root() + "/wineprefix", {}));
    if (!prefix->Error().empty()) GTEST_SKIP() << prefix->Error();
    ASSERT_TRUE(prefix->AddDrive('m', volume)) << strerror(errno);
  } else {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs as a drive needs root";
    disk.reset(new TmpfsMount(volume, 1 << 20));
    if (!disk->Mounted())
      GTEST_SKIP() << "cannot mount a tmpfs at " << volume << " (" << disk->Error() << "): the drive needs one";
  }
  auto run = [&](const std::string& target) {
    return prefix ? prefix->Run(sandbox.RunSettings({target})) : sandbox.Run({target});
  };
  const FileKinds& kinds = Kinds();
  const std::vector<std::string> windowsFolders = {"RECYCLED", "recycler", "System Volume Information",
                                                   "$RECYCLE.BIN"};
  std::vector<std::string> systemFolders = {".Trash", ".Trash-" + std::to_string(getuid()), "lost+found"};
  if (prefix) systemFolders = windowsFolders;
  for (const std::string& systemFolder : systemFolders) {
    Place(volume, systemFolder + "/hidden.wv", kinds.good);
    // Windows makes its own folders hidden and system; by name alone a
    // folder is an album.
    if (prefix) {
      const ProgramResult marked =
          RunInWinePrefix({"wine", "attrib", "+h", "+s", PathForProgram(volume + "/" + systemFolder)});
      ASSERT_EQ(0, marked.exitStatus) << marked.out << marked.err;
    }
  }
  if (!prefix) chmod((volume + "/lost+found").c_str(), 0700);  // as mkfs makes it
  // A tmpfs lists the newest entry first, Wine by name: lost+found both ways.
  const Listed deeperBin = Place(volume, "music/Recycler/c.wv", kinds.good);
  const Listed deeperLost = Place(volume, "music/lost+found/d.wv", kinds.good);
  std::vector<Listed> expected = {deeperLost, deeperBin, Place(volume, "music/b.wv", kinds.good)};
  if (!prefix) {
    // Made last, so listed first.
    for (const std::string& album : windowsFolders)
      expected.insert(expected.begin(), Place(volume, album + "/album.wv", kinds.wrongMd5));
  }
  expected.push_back(Place(volume, "a.wv", kinds.notAudio));

  ProgramResult result = run(ForProgram(volume) + (prefix ? "\\" : "/"));
  EXPECT_EQ(ExpectedLog(volume, expected, volume + "/BadFiles.txt", true), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedStatus(expected), result.exitStatus);
  EXPECT_EQ(ExpectedReport(expected), ReadWholeFile(volume + "/BadFiles.txt"));

  for (const std::string& systemFolder : systemFolders) {
    const std::string target = volume + "/" + systemFolder;
    result = run(ForProgram(target));
    EXPECT_EQ(" Locating all .wv files below '" + ForProgram(target) + "': \n .. system path, skipping.\n",
              ComparableLog(result.out));
    EXPECT_EQ(kNothingCheckedStatus, result.exitStatus);
    EXPECT_EQ(std::vector<std::string>{"hidden.wv"}, ScratchFolder::NamesIn(target)) << "no report";
  }
}

// A drive reached through a link, given as the target or met inside the
// tree: its lost+found and trash are still its own, known by where they are
// (the top of the drive's file system), not by the path that led there.
TEST_F(FolderScan, ADrivesOwnFoldersAreKnownThroughALink) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "a link to a Linux mount point";
  RunSandbox sandbox;
  const SmallVolume small = MountSmallVolume(sandbox);
  if (!small.whyNot.empty()) GTEST_SKIP() << small.whyNot;
  const std::string& volume = small.path;
  const FileKinds& kinds = Kinds();
  for (const std::string& own : {std::string("lost+found"), ".Trash-" + std::to_string(getuid())})
    Place(volume, own + "/hidden.wv", kinds.wrongMd5);
  chmod((volume + "/lost+found").c_str(), 0700);  // as mkfs makes it
  Place(volume, "music/a.wv", kinds.good);
  const std::string t = sandbox.Files();
  Place(t, "x.wv", kinds.good);
  const std::string direct = sandbox.Root() + "/link-to-drive";
  ASSERT_EQ(0, symlink(volume.c_str(), direct.c_str()));
  ASSERT_EQ(0, symlink(volume.c_str(), (t + "/drive").c_str()));

  struct Case {
    std::string target;
    size_t found;
  } cases[] = {{direct, 1}, {t, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const ProgramResult result = sandbox.Run({c.target});
    const std::string log = ComparableLog(result.out);
    EXPECT_EQ(0, result.exitStatus) << log;
    EXPECT_NE(std::string::npos, log.find(" .. " + std::to_string(c.found) + " found.\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("hidden.wv")) << log;
    EXPECT_NE(std::string::npos, log.find(c.found == 1 ? " File checks out.\n" : " All files check out.\n")) << log;
  }
}

// ---- A full disk, a killed run, a file that vanishes -------------------------

// The report fills the disk part way through the bad files: the run stops
// at once with the write-failure message and the abort status, no summary,
// no prompt, and leaves the report as far as the disk took it.
TEST_F(FolderScan, FullDiskAbortsAndLeavesThePartialReport) {
  RunSandbox sandbox;
  const SmallVolume small = MountSmallVolume(sandbox);
  if (!small.whyNot.empty()) GTEST_SKIP() << small.whyNot;
  const std::string& volume = small.path;

  // Made on the ordinary disk (Kinds) and copied onto the small one.
  const FileKinds& kinds = Kinds();
  const std::string t = volume + "/music";
  std::vector<Listed> files = {Place(t, "a-good.wv", kinds.good), Place(t, "b-wrong.wv", kinds.wrongMd5)};
  for (int i = 10; i < 40; ++i)
    files.push_back(Place(t, "c" + std::to_string(i) + "-" + std::string(100, 'n') + ".wv", kinds.notAudio));
  LeaveFreePages(volume, 1);
  if (HasFatalFailure()) return;

  // The disk takes the report's first page: the entries before it and the
  // head of the one that crosses its end, whose write then fails. Each entry
  // of a file that cannot be opened is one write, so the log shows that
  // file's verdict whole before the abort.
  const std::string wholeReport = ExpectedReport(files);
  ASSERT_GT(wholeReport.size(), kPageBytes);
  size_t reached = 0;
  size_t last = 0;
  while (reached + ReportEntry(files[last]).size() <= kPageBytes) reached += ReportEntry(files[last++]).size();
  ASSERT_EQ(&kinds.notAudio, files[last].kind);
  std::vector<Listed> listed(files.begin(), files.begin() + last + 1);

  // Four jobs, on any machine: the files after the one whose entry fails
  // are being checked when it does, and none of them is shown or reported.
  ProgramRun run = sandbox.RunSettings({ForProgram(t)});
  run.environment.push_back("SONAUDIT_JOBS=4");
  ProgramResult result = RunProgram(run);
  const std::string failure = WriteFailure(t + "/BadFiles.txt");
  EXPECT_EQ(LocatingLines(t, files.size()) + ListingLines(listed, files.size()) + failure, ComparableLog(result.out))
      << result.err;
  EXPECT_GE(result.out.size(), failure.size());
  EXPECT_EQ(failure, result.out.substr(result.out.size() - failure.size())) << "nothing after it";
  EXPECT_EQ(kAbortStatus, result.exitStatus);
  EXPECT_EQ(wholeReport.substr(0, kPageBytes), ReadWholeFile(t + "/BadFiles.txt"));
}

// A full archive drive lets the report be created (an empty file needs no
// room) and fails its first write: the report, empty yet, moves to the
// temporary folder, the console says so once, and every file is checked.
TEST_F(FolderScan, AFullDriveSendsAnEmptyReportToTheTemporaryFolder) {
  RunSandbox sandbox;
  const SmallVolume drive = MountSmallVolume(sandbox);
  if (!drive.whyNot.empty()) GTEST_SKIP() << drive.whyNot;
  const std::string t = drive.path + "/music";
  const std::vector<Listed> files = {Place(t, "a-wrong.wv", Kinds().wrongMd5), Place(t, "b-good.wv", Kinds().good),
                                     Place(t, "c-not-audio.wv", Kinds().notAudio)};
  LeaveFreePages(drive.path, 0);
  if (HasFatalFailure()) return;

  ProgramResult result = sandbox.Run({ForProgram(t)});
  const std::string log = ComparableLog(result.out);
  const char* full = ProgramUnderTest().windows ? "Disk full" : "No space left on device";
  const std::string report = PathForProgram(sandbox.ReportPath());
  const std::string moved = " .. couldn't write '" + ForProgram(t + "/BadFiles.txt") + "' (\"" + full +
                            "\"); the report goes to '" + report + "'.\n";
  EXPECT_NE(std::string::npos, log.find(ListingCounter(1, 3) + "a-wrong.wv")) << log;
  EXPECT_NE(std::string::npos, log.find(moved + ListingCounter(2, 3) + "b-good.wv  OK \n")) << log;
  EXPECT_NE(std::string::npos, log.find(std::string(kRule) + "* 2 files are bad.\n" + ReportNotice(report))) << log;
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus) << log;
  EXPECT_EQ(ExpectedReport(files), ReadWholeFile(sandbox.ReportPath()));
  struct stat status;
  EXPECT_NE(0, lstat((t + "/BadFiles.txt").c_str(), &status)) << "the empty report on the full drive is left";
}

// Killed while a long file decodes, after two bad files: both entries are in
// the file as written, since the program holds nothing back in buffers of its
// own (the commit to the disk, against a power cut, cannot be seen here).
TEST_F(FolderScan, KilledRunKeepsEveryEntryWrittenBeforeTheKill) {
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  std::vector<Listed> bad = {Place(t, "a-wrong.wv", kinds.wrongMd5), Place(t, "b-not-audio.wv", kinds.notAudio)};
  FixtureShape longShape;
  longShape.channels = 6;
  longShape.frames = 60 * 44100;
  WriteWavpackFixture(t + "/c-long.wv", longShape);
  const std::string entries = ExpectedReport(bad);
  const std::string reportPath = t + "/BadFiles.txt";

  std::atomic<int> process{-1};
  std::atomic<bool> over{false};
  std::atomic<bool> killed{false};
  ProgramRun run = sandbox.RunSettings({ForProgram(t)});
  // A pidfd names this very process, even once it has ended and its number
  // could be taken again.
  run.started = [&](int processId) { process = static_cast<int>(syscall(SYS_pidfd_open, processId, 0)); };
  std::thread killer([&] {
    while (!over) {
      if (process >= 0 && ReadIfThere(reportPath) == entries) {
        killed = syscall(SYS_pidfd_send_signal, process.load(), SIGKILL, nullptr, 0) == 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  ProgramResult result = RunProgram(run);
  over = true;
  killer.join();
  ASSERT_GE(process, 0) << "pidfd_open failed: the kernel is older than 5.3";
  close(process);

  ASSERT_TRUE(killed) << "the report never held the first two entries: " << ReadIfThere(reportPath);
  EXPECT_EQ(-1, result.exitStatus) << "the run ended before the kill: " << result.out;
  EXPECT_EQ(entries, ReadWholeFile(reportPath));
  // Everything up to the last colour change reached the pipe before the kill.
  const std::string shown = LocatingLines(t, 3) + ListingLines(bad, 3);
  const std::string log = ComparableLog(result.out);
  EXPECT_EQ(shown, log.substr(0, shown.size()));
}

// Removes a file as soon as another one is opened, from a thread of its own
// that the kernel wakes (inotify) when the open happens, or that Stop ends.
class RemoveWhenOpened {
 public:
  RemoveWhenOpened(const std::string& watched, const std::string& doomed) : doomed_(doomed) {
    inotify_ = inotify_init1(IN_CLOEXEC);
    if (inotify_ < 0 || inotify_add_watch(inotify_, watched.c_str(), IN_OPEN) < 0 || pipe2(stop_, O_CLOEXEC) != 0) {
      error_ = strerror(errno);
      return;
    }
    thread_ = std::thread([this] { Watch(); });
  }
  ~RemoveWhenOpened() {
    Stop();
    for (int descriptor : {inotify_, stop_[0], stop_[1]})
      if (descriptor >= 0) close(descriptor);
  }
  RemoveWhenOpened(const RemoveWhenOpened&) = delete;
  RemoveWhenOpened& operator=(const RemoveWhenOpened&) = delete;

  // Empty when the watch is set.
  const std::string& Error() const { return error_; }
  // Stops waiting (once the run is over) and tells whether the file was removed.
  bool Stop() {
    if (thread_.joinable()) {
      if (write(stop_[1], "x", 1) != 1) ADD_FAILURE() << "cannot stop the watch: " << strerror(errno);
      thread_.join();
    }
    return removed_;
  }

 private:
  void Watch() {
    pollfd waits[2] = {{inotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    while (poll(waits, 2, -1) < 0 && errno == EINTR) {
    }
    if (waits[0].revents & POLLIN) removed_ = unlink(doomed_.c_str()) == 0;
  }

  std::string doomed_;
  int inotify_ = -1;
  int stop_[2] = {-1, -1};
  std::string error_;
  std::atomic<bool> removed_{false};
  std::thread thread_;
};

// A file that vanishes between the search and its check (removed as the
// program opens the long file before it) is still listed, and reported as a
// file that cannot be opened, with the library's reason. The run goes on to
// the next file and ends like any run that found a bad file: with status 0.
TEST_F(FolderScan, FileThatVanishesAfterTheSearchIsReportedAndTheRunGoesOn) {
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  // Long enough to check that the removal, which starts as the program opens
  // it, is over long before the next file's turn.
  FixtureShape longShape;
  longShape.channels = 6;
  longShape.frames = 20 * 44100;
  WriteWavpackFixture(t + "/a-long.wv", longShape);
  std::vector<Listed> files = {{t + "/a-long.wv", &kinds.good}, Place(t, "b-vanishing.wv", kinds.good),
                               Place(t, "c-after.wv", kinds.good)};

  RemoveWhenOpened remover(files[0].path, files[1].path);
  ASSERT_EQ("", remover.Error());
  // One job: with more, the next file would be opened as the first is,
  // before the removal.
  ProgramRun run = sandbox.RunSettings({ForProgram(t)});
  run.environment.push_back("SONAUDIT_JOBS=1");
  ProgramResult result = RunProgram(run);
  const bool removed = remover.Stop();
  ASSERT_FALSE(result.timedOut);
  ASSERT_TRUE(removed) << "the program never opened " << files[0].path << ":\n" << result.out;
  files[1].kind = &kinds.vanished;
  EXPECT_EQ(ExpectedLog(t, files, t + "/BadFiles.txt"), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedStatus(files), result.exitStatus);
  EXPECT_EQ(ExpectedReport(files), ReadWholeFile(t + "/BadFiles.txt"));
}


// ---- Reach: the user's trash, stacked mounts, depth, links ------------------

// The user's own trash is a system folder wherever a search meets it, by the
// freedesktop rule: $XDG_DATA_HOME/Trash when that is an absolute path, else
// ~/.local/share/Trash. Named as the target, it is refused.
TEST_F(FolderScan, UserTrashIsNotSearched) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "Windows keeps deleted files in each drive's recycle bin";
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string home = sandbox.Home();
  Place(home, ".local/share/Trash/files/deleted.wv", kinds.notAudio);
  Place(home, "data/Trash/files/deleted.wv", kinds.notAudio);
  struct Case {
    const char* name;
    const char* dataHome;  // nullptr: unset
    const char* trash;     // below home
    const char* searched;  // the other trash-like folder, below home, which is searched
  } cases[] = {
      {"unset", nullptr, ".local/share/Trash", "data/Trash"},
      {"absolute", "data", "data/Trash", ".local/share/Trash"},
      {"relative", "./data", ".local/share/Trash", "data/Trash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run = sandbox.RunSettings({home});
    run.environment.erase(std::remove_if(run.environment.begin(), run.environment.end(),
                                         [](const std::string& e) { return e.rfind("XDG_DATA_HOME=", 0) == 0; }),
                          run.environment.end());
    if (c.dataHome == nullptr)
      run.unset.push_back("XDG_DATA_HOME");
    else
      run.environment.push_back(std::string("XDG_DATA_HOME=") + (c.dataHome[0] == '.' ? c.dataHome : home + "/" + c.dataHome));
    const std::vector<Listed> expected = {{home + "/" + c.searched + "/files/deleted.wv", &kinds.notAudio}};
    ProgramResult result = RunProgram(run);
    EXPECT_EQ(ExpectedLog(home, expected, home + "/BadFiles.txt"), ComparableLog(result.out)) << result.err;
    EXPECT_EQ(ExpectedReport(expected), ReadWholeFile(home + "/BadFiles.txt"));
    ASSERT_EQ(0, unlink((home + "/BadFiles.txt").c_str()));

    const std::string trash = home + "/" + c.trash;
    run.arguments = {trash};
    result = RunProgram(run);
    EXPECT_EQ(" Locating all .wv files below '" + trash + "': \n .. system path, skipping.\n",
              ComparableLog(result.out));
  }
}

// Two file systems stacked at one point, as an automounted share lies over
// its autofs mount: the one on top holds the files a path reaches, and it
// decides whether they are searched. Here a tmpfs lies over a proc mount,
// which alone would be a pseudo file system and passed over.
TEST_F(FolderScan, TopMostOfStackedMountsDecides) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "mounts are a Linux case";
  const std::string noNamespace = WhyNoOwnMountNamespace();
  if (!noNamespace.empty()) GTEST_SKIP() << noNamespace;
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  const std::string share = t + "/nas";
  mkdir(share.c_str(), 0755);
  const std::string damaged = sandbox.Root() + "/damaged.wv";
  WriteWholeFile(damaged, kinds.notAudio.bytes);
  const std::string script = "mount -t proc proc '" + share + "'\nmount -t tmpfs -o size=1m tmpfs '" + share +
                             "'\ncp '" + damaged + "' '" + share + "/bad.wv'";
  const std::vector<Listed> inShare = {{share + "/bad.wv", &kinds.notAudio}};
  std::vector<Listed> expected = inShare;
  expected.push_back(Place(t, "a.wv", kinds.good));

  ProgramResult result = RunInOwnMountNamespace(script, "", sandbox.RunSettings({t}));
  EXPECT_EQ(ExpectedLog(t, expected, t + "/BadFiles.txt"), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedReport(expected), ReadWholeFile(t + "/BadFiles.txt"));

  // The share as the target: a drive, searched. Its report is copied out
  // before the share ends with the namespace.
  const std::string copy = sandbox.Root() + "/report-copy.txt";
  result = RunInOwnMountNamespace(script, "cp '" + share + "/BadFiles.txt' '" + copy + "'",
                                  sandbox.RunSettings({share}));
  EXPECT_EQ(ExpectedLog(share, inShare, share + "/BadFiles.txt", true), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedReport(inShare), ReadWholeFile(copy));
  EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(share)) << "nothing is left mounted";
}

// Far deeper than the descriptors a process may hold (ulimit -n 64): each
// folder's listing is closed before the search descends, so every file is
// found and checked, deepest first.
TEST_F(FolderScan, TwoThousandLevelsUnderASmallDescriptorLimit) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "no Windows path is two thousand folders deep";
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  std::vector<std::string> names(2000);
  for (size_t level = 0; level < names.size(); ++level) names[level] = "d" + std::to_string(level % 10);
  std::vector<Listed> expected;
  for (size_t depth : {size_t(2000), size_t(1400), size_t(700), size_t(1)}) {
    const DeepFolder folder(t, std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(depth)));
    const FileKind& kind = depth % 1400 == 0 ? kinds.good : kinds.notAudio;
    folder.Write("f.wv", kind.bytes);
    expected.push_back({folder.Path() + "/f.wv", &kind});
  }
  expected.push_back(Place(t, "top.wv", kinds.good));

  ProgramRun run = sandbox.RunSettings({t});
  ProgramResult result = RunCommand(Joined({"sh", "-c", "ulimit -n 64 && exec \"$@\"", "sh"}, ProgramUnderTest().command), run);
  EXPECT_EQ(ExpectedLog(t, expected, t + "/BadFiles.txt"), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedReport(expected), ReadWholeFile(t + "/BadFiles.txt"));
}

// Two links per level to the next folder, sixteen levels: 65,536 ways to one
// damaged file, which is found and checked once. A link to /proc leads onto
// a pseudo file system and is not followed, whatever its own path.
TEST_F(FolderScan, EachFolderOnceAndNoLinkIntoProc) {
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  for (int level = 0; level < 16; ++level) {
    const std::string here = t + "/l" + std::to_string(level);
    const std::string next = t + "/l" + std::to_string(level + 1);
    mkdir(here.c_str(), 0755);
    ASSERT_EQ(0, symlink(next.c_str(), (here + "/a").c_str()));
    ASSERT_EQ(0, symlink(next.c_str(), (here + "/b").c_str()));
  }
  Place(t, "l16/bottom.wv", kinds.notAudio);
  if (!ProgramUnderTest().windows) {
    ASSERT_EQ(0, symlink("/proc", (t + "/l16/proc").c_str()));
  }

  ProgramRun run = sandbox.RunSettings({ForProgram(t + "/l0")});
  run.timeoutSeconds = 60;
  ProgramResult result = RunProgram(run);
  ASSERT_FALSE(result.timedOut) << "the search went every way";
  // Which of the two links leads there first is the listing's order.
  const std::string log = ComparableLog(result.out);
  EXPECT_NE(std::string::npos, log.find(" .. 1 found.\n")) << log;
  EXPECT_NE(std::string::npos, log.find("   1/1:  bottom.wv  " + kinds.notAudio.verdict)) << log;
  // The second link of each level is named as a folder already searched.
  size_t skips = 0;
  for (size_t at = log.find("already searched, skipped."); at != std::string::npos; at = log.find("already searched", at + 1))
    ++skips;
  EXPECT_EQ(16u, skips) << log;
  const std::string report = ReadWholeFile(t + "/l0/BadFiles.txt");
  const std::string entryEnd = std::string(1, Separator()) + "bottom.wv" + ReportLineEnd() + "# " + kinds.notAudio.reasons[0] + ReportLineEnd();
  ASSERT_GE(report.size(), entryEnd.size());
  EXPECT_EQ(entryEnd, report.substr(report.size() - entryEnd.size()));
  EXPECT_EQ(1u, static_cast<size_t>(std::count(report.begin(), report.end(), '#')));
}

// ---- What was never read ----------------------------------------------------

// A link to a folder the user may not enter is a folder that could not be
// read, not a broken link passed over in silence; a link to nothing stays
// nothing.
TEST_F(FolderScan, ALinkedFolderThatCannotBeExaminedIsNamed) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "a Linux user's permissions on a link's target";
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  const std::string priv = sandbox.Root() + "/priv";
  Place(priv, "inner/hidden.wv", kinds.wrongMd5);
  ASSERT_EQ(0, symlink((priv + "/inner").c_str(), (t + "/Linked").c_str()));
  ASSERT_EQ(0, symlink((sandbox.Root() + "/gone").c_str(), (t + "/Broken").c_str()));
  const std::vector<Listed> expected = {Place(t, "good.wv", kinds.good)};
  ProgramWithoutOverride program(sandbox);
  if (!program.WhyNot().empty()) GTEST_SKIP() << program.WhyNot();
  FolderMode locked(priv, 0700);
  // Another user's: root without its override may enter it no more than any user.
  ASSERT_EQ(0, chown(priv.c_str(), 1, 1));
  const std::vector<UnreadFolder> unread = {{t + "/Linked", "Permission denied"}};

  const ProgramResult result = program.Run(sandbox.RunSettings({t}));
  EXPECT_EQ(0, chown(priv.c_str(), 0, 0));
  EXPECT_EQ(ExpectedLog(t, expected, t + "/BadFiles.txt", false, unread), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedReport(expected, unread), ReadWholeFile(t + "/BadFiles.txt"));
}

// ---- The report's own file --------------------------------------------------

// In a tree of snapshots made with hard links, one report is the same file
// under several names: a run in the newest snapshot makes a report of its
// own and leaves the older snapshot's record as it was.
TEST_F(FolderScan, AHardLinkedReportIsNeverEmptiedInPlace) {
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string d0 = sandbox.Files() + "/d0/A";
  const std::string d1 = sandbox.Files() + "/d1/A";
  const std::vector<Listed> files = {Place(d0, "a.wv", kinds.notAudio)};
  Place(d1, "a.wv", kinds.good);
  const std::string older = "the older snapshot's record\r\n";
  WriteWholeFile(d1 + "/BadFiles.txt", older);
  ASSERT_EQ(0, link((d1 + "/BadFiles.txt").c_str(), (d0 + "/BadFiles.txt").c_str()));

  ProgramResult result = RunProgram(sandbox.RunSettings({ForProgram(d0)}));
  EXPECT_EQ(ExpectedLog(d0, files, d0 + "/BadFiles.txt"), ComparableLog(result.out)) << result.err;
  EXPECT_EQ(ExpectedReport(files), ReadWholeFile(d0 + "/BadFiles.txt"));
  EXPECT_EQ(older, ReadWholeFile(d1 + "/BadFiles.txt"));

  // A clean run removes its own report's name, and no other.
  ASSERT_EQ(0, unlink((d0 + "/BadFiles.txt").c_str()));
  ASSERT_EQ(0, link((d1 + "/BadFiles.txt").c_str(), (d0 + "/BadFiles.txt").c_str()));
  WriteWholeFile(d0 + "/a.wv", kinds.good.bytes);
  result = RunProgram(sandbox.RunSettings({ForProgram(d0)}));
  EXPECT_EQ(ExpectedLog(d0, {{d0 + "/a.wv", &kinds.good}}, ""), ComparableLog(result.out)) << result.err;
  EXPECT_FALSE(Exists(d0 + "/BadFiles.txt"));
  EXPECT_EQ(older, ReadWholeFile(d1 + "/BadFiles.txt"));
}

// A report someone made read-only (or, on Windows, hidden) is still the
// program's own: a user who may write the folder replaces it, and a clean
// run removes it, rather than leave a stale one claiming bad files.
TEST_F(FolderScan, AReadOnlyOrHiddenReportIsReplacedAndRemoved) {
  RunSandbox sandbox;
  const FileKinds& kinds = Kinds();
  const std::string t = sandbox.Files();
  ProgramWithoutOverride program(sandbox);
  if (!program.WhyNot().empty()) GTEST_SKIP() << program.WhyNot();
  const std::string report = t + "/BadFiles.txt";
  // Wine keeps a file's read-only attribute in its permission bits, the
  // hidden one beside the file.
  auto guard = [&](bool hidden) {
    if (!hidden) return chmod(report.c_str(), 0444) == 0;
    return RunInWinePrefix({"wine", "cmd", "/c", "attrib", "+h", ForProgram(report)}).exitStatus == 0;
  };
  for (const bool hidden : {false, true}) {
    if (hidden && !ProgramUnderTest().windows) continue;
    SCOPED_TRACE(hidden ? "hidden" : "read-only");
    const std::vector<Listed> files = {Place(t, "a.wv", kinds.notAudio)};
    WriteWholeFile(report, "a stale report\r\n");
    ASSERT_TRUE(guard(hidden));

    ProgramResult result = program.Run(sandbox.RunSettings({ForProgram(t)}));
    EXPECT_EQ(ExpectedLog(t, files, report), ComparableLog(result.out)) << result.err;
    EXPECT_EQ(ExpectedReport(files), ReadWholeFile(report));
    EXPECT_TRUE(ScratchFolder::NamesIn(sandbox.Temp()).empty());

    ASSERT_TRUE(guard(hidden));
    const Listed good = Place(t, "a.wv", kinds.good);
    result = program.Run(sandbox.RunSettings({ForProgram(t)}));
    EXPECT_EQ(ExpectedLog(t, {good}, ""), ComparableLog(result.out)) << result.err;
    EXPECT_FALSE(Exists(report));
  }
}

}  // namespace
