// An archive larger than one machine: the README's recipe has GNU parallel
// run one job per top-level folder, and one per file lying at the top, on
// this host and over SSH on hosts that mount the archive at the same path.
// Here those hosts are an SSH server of the test's own, reached on two
// loopback addresses, and the archive is one folder that all of them see.
// The recipe is read from the README, so that the text and the test cannot
// drift apart.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/ram_disk.h"
#include "common/scratch_folder.h"
#include "common/tree_snapshot.h"
#include "common/wavpack_fixture.h"
#include "e2e/loopback_ssh_server.h"
#include "e2e/program_runner.h"
#include "e2e/readme_recipes.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

// The word after an option in a command line ("--joblog FILE").
std::string OptionValue(const std::string& command, const std::string& option) {
  size_t at = command.find(option + " ");
  if (at == std::string::npos) return "";
  at += option.size() + 1;
  return command.substr(at, command.find_first_of(" \n", at) - at);
}

// The logins of a --sshlogin list ("1/:,1/host2" gives both).
std::vector<std::string> Logins(const std::string& recipe) {
  std::vector<std::string> logins;
  std::istringstream list(OptionValue(recipe, "--sshlogin"));
  std::string login;
  while (std::getline(list, login, ',')) logins.push_back(login);
  return logins;
}

// The hosts of a --sshlogin list ("1/:,1/host2" gives host2), without ":",
// the host the command runs on.
std::vector<std::string> RemoteHosts(const std::string& recipe) {
  std::vector<std::string> hosts;
  for (const std::string& login : Logins(recipe)) {
    const std::string host = login.substr(login.find('/') + 1);  // the slots before the "/" are optional
    if (host != ":") hosts.push_back(host);
  }
  return hosts;
}

enum class Shape { Good, WrongSum, BadBlock, CutShort };

// Albums (one with its discs in folders, one with a quote in its name, one
// without audio) and files at the top, some of them bad.
const struct {
  const char* path;
  Shape shape;
} kArchive[] = {
    {"Album 1/01 Intro.wv", Shape::Good},
    {"Album 1/02 Song.wv", Shape::Good},
    {"Album 2/01 Intro.wv", Shape::Good},
    {"Album 2/02 Song.wv", Shape::WrongSum},
    {"Album 3/Disc 1/01 Intro.wv", Shape::Good},
    {"Album 3/Disc 2/01 Song.wv", Shape::BadBlock},
    {"Album 4/01 Intro.wv", Shape::Good},
    {"Bob's Live Set/01 Intro.wv", Shape::CutShort},
    {"Bob's Live Set/02 Song.wv", Shape::WrongSum},
    {"Bob's Live Set/03 Coda.wv", Shape::Good},
    {"Loose Ends.wv", Shape::Good},
    {"Loose Sum.wv", Shape::WrongSum},
    {"Loose Cut.WV", Shape::CutShort},
};
const char* const kNotAudio[] = {"Scans/notes.txt", "notes.txt"};
const size_t kJobs = 9;  // six folders and three files at the top

std::string Folder(const std::string& path) {
  const size_t slash = path.find('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

void MakeArchive(const std::string& top, const ScratchFolder& workshop) {
  FixtureShape shape;
  shape.frames = 8820;  // two blocks
  std::map<Shape, std::string> bytes;
  bytes[Shape::Good] = ReadWholeFile(WriteWavpackFixture(workshop.Path() + "/good.wv", shape).path);
  shape.md5 = StoredMd5::Wrong;
  bytes[Shape::WrongSum] = ReadWholeFile(WriteWavpackFixture(workshop.Path() + "/sum.wv", shape).path);
  WriteWholeFile(workshop.Path() + "/block.wv", bytes[Shape::Good]);
  DamageBlockAudio(workshop.Path() + "/block.wv", 1);
  bytes[Shape::BadBlock] = ReadWholeFile(workshop.Path() + "/block.wv");
  WriteWholeFile(workshop.Path() + "/cut.wv", bytes[Shape::Good]);
  TruncateFile(workshop.Path() + "/cut.wv", FindBlocks(workshop.Path() + "/cut.wv").back().offset);
  bytes[Shape::CutShort] = ReadWholeFile(workshop.Path() + "/cut.wv");

  // The folders above a file, then the file.
  auto write = [&](const std::string& file, const std::string& content) {
    for (size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1))
      mkdir((top + "/" + file.substr(0, slash)).c_str(), 0755);
    WriteWholeFile(top + "/" + file, content);
  };
  for (const auto& file : kArchive) write(file.path, bytes[file.shape]);
  for (const char* file : kNotAudio) write(file, "not audio\n");
}

// Every file the runs' logs list, as its folder (from the header above it)
// and its name.
std::vector<std::string> ListedFiles(const std::string& out) {
  std::vector<std::string> files;
  std::istringstream lines(ComparableLog(out));
  std::string line;
  std::string folder;
  while (std::getline(lines, line)) {
    if (line.compare(0, 2, "> ") == 0 && line.back() == ':') {
      folder = line.substr(2, line.size() - 3);
      continue;
    }
    // "   3/12:  name  OK"
    const size_t counter = line.find_first_not_of(' ');
    const size_t name = line.find(":  ");
    if (counter == std::string::npos || name == std::string::npos ||
        line.find_first_not_of("0123456789/", counter) != name)
      continue;
    files.push_back(folder + "/" + line.substr(name + 3, line.find("  ", name + 3) - (name + 3)));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The files a report names: its lines that are not reasons.
std::vector<std::string> NamedFiles(const std::string& report) {
  std::vector<std::string> files;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') files.push_back(line);
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct Job {
  std::string host;
  std::string exitValue;
  std::string signal;
  std::string command;
};

// GNU parallel's joblog: a heading, then one line per finished job, its
// fields parted by tabs: Seq Host Starttime JobRuntime Send Receive Exitval
// Signal Command.
std::vector<Job> ReadJoblog(const std::string& path) {
  std::vector<Job> jobs;
  std::istringstream lines(ReadWholeFile(path));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    std::string field;
    while (fields.size() < 8 && std::getline(parts, field, '\t')) fields.push_back(field);
    std::getline(parts, field);
    fields.push_back(field);
    if (fields.size() == 9) jobs.push_back({fields[1], fields[6], fields[7], fields[8]});
  }
  return jobs;
}

// The hosts of the README's recipe: this one, and an SSH server of the
// test's own answering for each of the others on an address of its own.
class RemoteRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ProgramUnderTest().windows) GTEST_SKIP() << "the recipe is a Linux shell's";
    if (geteuid() != 0) GTEST_SKIP() << "sshd lets the test's user in only when it runs as root (CI does)";
    const std::string section = ReadmeSection("Archives larger than one machine");
    recipe_ = CommandBlock(section, {"parallel ", "--sshlogin", "--joblog", "sonaudit"});
    listing_ = CommandBlock(section, {"find", "BadFiles.txt"});
    ASSERT_FALSE(recipe_.empty()) << "no recipe in the README's section:\n" << section;
    ASSERT_FALSE(listing_.empty()) << "no command that lists the reports:\n" << section;
    hosts_ = RemoteHosts(recipe_);
    ASSERT_GE(hosts_.size(), 2u) << "the recipe names fewer than two other hosts:\n" << recipe_;
    // One job at a time on each host: a run checks its folder on every core
    // of its host already, and more would contend for the same disk.
    for (const std::string& login : Logins(recipe_)) EXPECT_EQ(0, login.compare(0, 2, "1/")) << recipe_;

    // The program as the .deb installs it: `sonaudit` on the PATH, here and
    // in every SSH session. A session's PATH holds nothing else but the two
    // tools of every Debian system that GNU parallel's remote side runs (perl
    // for its wrapper, rm to remove its job script): parallel is needed only
    // here. One home serves this host and the sessions, as a home folder
    // shared over the network would.
    const std::string bin = sandbox_.Root() + "/bin";
    ASSERT_EQ(0, mkdir(bin.c_str(), 0755));
    ASSERT_EQ(0, symlink(ProgramUnderTest().command.back().c_str(), (bin + "/sonaudit").c_str()));
    const std::string sessionBin = sandbox_.Root() + "/session-bin";
    ASSERT_EQ(0, mkdir(sessionBin.c_str(), 0755));
    for (const std::string& tool : {bin + "/sonaudit", std::string("/usr/bin/perl"), std::string("/bin/rm")})
      ASSERT_EQ(0, symlink(tool.c_str(), (sessionBin + tool.substr(tool.rfind('/'))).c_str()));
    const std::string home = sandbox_.Home();
    const std::string serverFolder = sandbox_.Root() + "/sshd";
    ASSERT_EQ(0, mkdir(serverFolder.c_str(), 0700));
    std::vector<std::pair<std::string, std::string>> names;
    for (size_t i = 0; i < hosts_.size(); ++i) {
      addresses_.push_back("127.0.0." + std::to_string(i + 1));
      names.emplace_back(hosts_[i], addresses_.back());
    }
    std::vector<std::string> session = {"PATH=" + sessionBin, "HOME=" + home, "TMPDIR=" + sandbox_.Temp()};
    // A sanitized build is held to the same settings in the sessions as here.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = getenv(name)) session.push_back(std::string(name) + "=" + value);
    }
    server_.reset(new LoopbackSshServer(serverFolder, addresses_, session));
    ASSERT_EQ(0, mkdir((home + "/.ssh").c_str(), 0700));
    server_->WriteClientConfig(home + "/.ssh/config", names);
    // GNU parallel prints a citation notice until told it was seen.
    ASSERT_EQ(0, mkdir((home + "/.parallel").c_str(), 0755));
    WriteWholeFile(home + "/.parallel/will-cite", "");

    run_ = sandbox_.RunSettings({});
    const char* path = getenv("PATH");
    run_.environment.push_back("PATH=" + bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    // ssh takes its configuration from the home of the user database, never
    // from $HOME: GNU parallel is told to give it the test's.
    run_.environment.push_back("PARALLEL_SSH=ssh -F " + home + "/.ssh/config");
    run_.unset.insert(run_.unset.end(), {"SSH_AUTH_SOCK", "PARALLEL"});
    run_.workingFolder = sandbox_.Files();
    run_.timeoutSeconds = 330;
    joblog_ = OptionValue(recipe_, "--joblog");
    if (joblog_.compare(0, 2, "~/") == 0) joblog_ = home + joblog_.substr(1);
  }

  // Runs a command line in the archive's top folder as a shell would. timeout
  // ends the whole process group (parallel and its ssh clients) should a job
  // hang, for instance on a key wait.
  ProgramResult Shell(const std::string& command) const {
    return RunCommand({"timeout", "-k", "10", "300", "bash", "-c", command}, run_);
  }

  // The recipe with an option of GNU parallel's added.
  std::string RecipeWith(const std::string& option) const {
    std::string command = recipe_;
    return command.replace(command.find("parallel "), 9, "parallel " + option + " ");
  }

  ScratchFolder workshop_;
  RunSandbox sandbox_;
  std::unique_ptr<LoopbackSshServer> server_;
  ProgramRun run_;
  std::string recipe_;
  std::string listing_;
  std::string joblog_;
  std::vector<std::string> hosts_;
  std::vector<std::string> addresses_;
};

TEST_F(RemoteRuns, TheReadmeRecipeChecksEveryFileOnceAcrossHosts) {
  const std::string top = sandbox_.Files();
  MakeArchive(top, workshop_);
  const std::map<std::string, std::string> before = SnapshotTree(top);

  // Each job's exit status by what it checked: 1 for a folder or file
  // with bad files, 2 for a folder without audio, 0 for the rest; parallel
  // ends with the number of jobs that did not end with 0.
  std::map<std::string, int> expectedStatus;
  for (const auto& file : kArchive) {
    const std::string entry = Folder(file.path).empty() ? file.path : Folder(file.path);
    expectedStatus[entry] = std::max(expectedStatus[entry], file.shape == Shape::Good ? 0 : kProblemsFoundStatus);
  }
  for (const char* other : kNotAudio) {
    if (!Folder(other).empty() && expectedStatus.count(Folder(other)) == 0)
      expectedStatus[Folder(other)] = kNothingCheckedStatus;
  }
  int failedJobs = 0;
  for (const auto& entry : expectedStatus) failedJobs += entry.second != 0;
  const ProgramResult result = Shell(recipe_);
  ASSERT_EQ(failedJobs, result.exitStatus) << recipe_ << result.out << result.err << server_->Log();

  // Every job ran to its end, on every host.
  const std::vector<Job> jobs = ReadJoblog(joblog_);
  EXPECT_EQ(kJobs, jobs.size()) << ReadWholeFile(joblog_);
  std::set<std::string> jobHosts;
  for (const Job& job : jobs) {
    // The command quotes the path; the part after a name's last quote is
    // as written.
    std::string status = "no entry of the archive";
    for (const auto& entry : expectedStatus) {
      const std::string unquoted = entry.first.substr(entry.first.rfind('\'') + 1);
      if (job.command.find(unquoted) != std::string::npos) status = std::to_string(entry.second);
    }
    EXPECT_EQ(status, job.exitValue) << job.command;
    EXPECT_EQ("0", job.signal) << job.command;
    jobHosts.insert(job.host);
  }
  const std::string log = server_->Log();
  for (size_t i = 0; i < hosts_.size(); ++i) {
    EXPECT_EQ(1u, jobHosts.count(hosts_[i])) << "no job ran on " << hosts_[i] << ":\n" << ReadWholeFile(joblog_);
    EXPECT_NE(std::string::npos, log.find(" on " + addresses_[i] + " port " + std::to_string(server_->Port())))
        << "no connection to " << addresses_[i] << ":\n" << log;
  }

  // Every file was checked, none twice.
  std::vector<std::string> audio;
  for (const auto& file : kArchive) audio.push_back(top + "/" + file.path);
  std::sort(audio.begin(), audio.end());
  EXPECT_EQ(audio, ListedFiles(result.out)) << result.out;

  // The archive gained the reports and nothing else: BadFiles.txt in each
  // folder with a bad file, naming exactly those; a report of its own at the
  // top for each bad file there.
  const std::map<std::string, std::string> after = SnapshotTree(top);
  std::map<std::string, std::vector<std::string>> badByFolder;
  std::vector<std::string> badAtTop;
  for (const auto& file : kArchive) {
    if (file.shape == Shape::Good) continue;
    const std::string folder = Folder(file.path);
    if (folder.empty()) {
      badAtTop.push_back(top + "/" + file.path);
    } else {
      badByFolder[folder].push_back(top + "/" + file.path);
    }
  }
  std::set<std::string> reports;
  for (auto& folder : badByFolder) {
    SCOPED_TRACE(folder.first);
    const std::string report = folder.first + "/BadFiles.txt";
    reports.insert(report);
    ASSERT_EQ(1u, after.count(report)) << result.out;
    std::sort(folder.second.begin(), folder.second.end());
    EXPECT_EQ(folder.second, NamedFiles(after.at(report)));
  }
  std::vector<std::string> namedAtTop;
  for (size_t i = 0; i < badAtTop.size(); ++i) {
    const std::string report = i == 0 ? "TEMP_BadFiles.txt" : "TEMP_BadFiles-" + std::to_string(i - 1) + ".txt";
    reports.insert(report);
    ASSERT_EQ(1u, after.count(report)) << result.out;
    const std::vector<std::string> named = NamedFiles(after.at(report));
    EXPECT_EQ(1u, named.size()) << report;
    namedAtTop.insert(namedAtTop.end(), named.begin(), named.end());
  }
  std::sort(badAtTop.begin(), badAtTop.end());
  std::sort(namedAtTop.begin(), namedAtTop.end());
  EXPECT_EQ(badAtTop, namedAtTop);
  for (const auto& entry : after) {
    if (reports.count(entry.first) != 0) continue;
    const auto earlier = before.find(entry.first);
    if (earlier == before.end()) {
      ADD_FAILURE() << "made by a job: " << entry.first;
    } else {
      EXPECT_EQ(earlier->second, entry.second) << "changed by a job: " << entry.first;
    }
  }
  EXPECT_EQ(before.size() + reports.size(), after.size());

  // The README's listing names every report.
  const ProgramResult listed = Shell(listing_);
  EXPECT_EQ(0, listed.exitStatus) << listed.err;
  std::vector<std::string> expectedListing;
  for (const std::string& report : reports) expectedListing.push_back(top + "/" + report);
  std::vector<std::string> listedReports;
  std::istringstream listedLines(listed.out);
  for (std::string line; std::getline(listedLines, line);) listedReports.push_back(line);
  std::sort(listedReports.begin(), listedReports.end());
  EXPECT_EQ(expectedListing, listedReports);

  // Outside the archive the instances wrote nothing: no folder-menu entry
  // in the home (no person started them), nothing in the temporary folder.
  EXPECT_NE(0, access((sandbox_.Home() + "/.local").c_str(), F_OK)) << "a menu entry written by a job";
  EXPECT_NE(0, access((sandbox_.Home() + "/.config").c_str(), F_OK)) << "a menu entry written by a job";
  EXPECT_EQ(std::vector<std::string>(), ScratchFolder::NamesIn(sandbox_.Temp()));

  // The same command resumed with the same joblog starts nothing.
  const std::string joblogBefore = ReadWholeFile(joblog_);
  const ProgramResult again = Shell(RecipeWith("--resume"));
  EXPECT_EQ(0, again.exitStatus) << again.err;
  EXPECT_EQ("", again.out);
  EXPECT_EQ(joblogBefore, ReadWholeFile(joblog_));
  EXPECT_EQ(after, SnapshotTree(top));
}

// A job whose check aborts (here: its album lies on a disk that fills up
// while the report's entries are written; an empty report would move to the
// temporary folder instead) is in the joblog with the
// program's abort status, and parallel counts it as failed; once
// the cause is gone, --resume-failed runs that job again and no other.
TEST_F(RemoteRuns, AnAbortedJobIsLoggedAndRetriedAlone) {
  const std::string top = sandbox_.Files();
  const std::string good = ReadWholeFile(WriteWavpackFixture(workshop_.Path() + "/good.wv", FixtureShape()).path);
  FixtureShape damagedShape;
  damagedShape.md5 = StoredMd5::Wrong;
  const std::string damaged =
      ReadWholeFile(WriteWavpackFixture(workshop_.Path() + "/damaged.wv", damagedShape).path);
  for (const char* album : {"Album 1", "Album 2", "Album 3"}) ASSERT_EQ(0, mkdir((top + "/" + album).c_str(), 0755));
  const std::string full = top + "/Album 2";
  TmpfsMount disk(full, 1 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "a RAM disk for the full album: " << disk.Error();
  for (const char* album : {"Album 1", "Album 2", "Album 3"}) {
    WriteWholeFile(top + "/" + album + "/01 Intro.wv", std::string(album) == "Album 2" ? damaged : good);
  }
  // Entries enough to fill the report's one page: the first fit, a later one
  // does not.
  const std::string damagedShort =
      ReadWholeFile(WriteWavpackFixture(workshop_.Path() + "/short.wv", ShortShape(StoredMd5::Wrong)).path);
  std::vector<std::string> damagedFiles = {full + "/01 Intro.wv"};
  for (int i = 10; i < 40; ++i) {
    damagedFiles.push_back(full + "/" + std::to_string(i) + " " + std::string(150, 'n') + ".wv");
    WriteWholeFile(damagedFiles.back(), damagedShort);
  }
  LeaveFreePages(full, 1);

  const ProgramResult result = Shell(recipe_);
  EXPECT_EQ(1, result.exitStatus) << "parallel ends with the number of failed jobs\n" << result.err;
  // Each job's status by the folder it checked (as the command quotes it).
  const std::vector<std::string> folders = {"Album 1", "Album 2", "Album 3"};
  std::map<std::string, std::string> statuses;
  for (const Job& job : ReadJoblog(joblog_)) {
    for (const std::string& folder : folders) {
      if (job.command.find("/" + folder) != std::string::npos) statuses[folder] += job.exitValue;
    }
  }
  const std::map<std::string, std::string> expected = {
      {"Album 1", "0"}, {"Album 2", std::to_string(kAbortStatus)}, {"Album 3", "0"}};
  EXPECT_EQ(expected, statuses) << ReadWholeFile(joblog_);

  ASSERT_EQ(0, unlink((full + "/filler").c_str()));
  // Checked to its end this time, the album's damaged file gives it 1.
  const ProgramResult retried = Shell(RecipeWith("--resume-failed"));
  EXPECT_EQ(1, retried.exitStatus) << retried.err;
  EXPECT_EQ(damagedFiles, ListedFiles(retried.out)) << retried.out;
  const std::vector<Job> jobs = ReadJoblog(joblog_);
  ASSERT_EQ(4u, jobs.size()) << ReadWholeFile(joblog_);
  EXPECT_EQ(std::to_string(kProblemsFoundStatus), jobs.back().exitValue) << jobs.back().command;
}

}  // namespace
