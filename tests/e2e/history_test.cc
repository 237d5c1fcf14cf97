// Runs that keep a history of checks: what a bad file's reasons gain, the
// summary's count, the histories refused before any check, a run killed
// mid-way and two runs at once.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/loopback_ssh_server.h"
#include "e2e/run_sandbox.h"
#include "e2e/without_override.h"
#include "gtest/gtest.h"

namespace {

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
  return text;
}

// Damages a file's audio in place and gives it back its modification time:
// what a failing disk does, which no program that writes the file does.
void DamageKeepingTime(const std::string& path) {
  struct stat before;
  ASSERT_EQ(0, stat(path.c_str(), &before));
  DamageBlockAudio(path, 3);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
}

// How many records a history holds; -1 when it cannot be read.
int RecordCount(const std::string& file) {
  sqlite3* database = nullptr;
  int count = -1;
  if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(database, 10000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, "SELECT count(*) FROM checks", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close(database);
  return count;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class HistoryRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    album_ = sandbox_.FilePath("Album");
    ASSERT_EQ(0, mkdir(album_.c_str(), 0755));
    for (const char* name : {"01 Intro.wv", "02 Song.wv", "03 Song.wv"})
      WriteWavpackFixture(album_ + "/" + name, FixtureShape());
    history_ = sandbox_.Root() + "/history.sqlite";
  }
  ProgramResult Run() const { return sandbox_.Run({"--history=" + PathForProgram(history_), PathForProgram(album_)}); }
  // Runs the program and sends it a signal once the history holds records
  // verdicts: the event, not a time.
  ProgramResult RunSignalledOnceRecorded(ProgramRun run, int records, int signal) const {
    std::thread sender;
    run.started = [&](int processId) {
      sender = std::thread([this, processId, records, signal] {
        while (RecordCount(history_) < records) std::this_thread::yield();
        kill(processId, signal);
      });
    };
    const ProgramResult result = RunProgram(run);
    sender.join();
    return result;
  }

  RunSandbox sandbox_;
  std::string album_;
  std::string history_;
};

// The three lines a bad file's reasons gain, on the console and in the
// report alike; the file that passes gains nothing.
TEST_F(HistoryRuns, ABadFileIsToldNewlyDamagedChangedOrAlreadyBad) {
  ProgramResult result = Run();
  ASSERT_EQ(0, result.exitStatus) << result.out << result.err;
  EXPECT_EQ(3, RecordCount(history_));

  DamageKeepingTime(album_ + "/02 Song.wv");
  result = Run();
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus) << result.out;
  const std::string newly =
      "newly damaged: it checked out on " + TodayText() + ", and the file has not been changed since.";
  EXPECT_NE(std::string::npos, result.out.find("\t\t" + newly + "\n")) << result.out;
  EXPECT_NE(std::string::npos,
            result.out.find("* 1 file is bad. 1 of them newly damaged since their last check.\n"))
      << result.out;
  EXPECT_NE(std::string::npos, ReadWholeFile(album_ + "/BadFiles.txt").find("# " + newly)) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("hash.\n\t\t" + newly + "\n   3/3:")) << result.out;
  EXPECT_EQ(1u, Occurrences(result.out, "\t\tnewly damaged")) << result.out;

  result = Run();
  const std::string already = "already bad on " + TodayText() + ".";
  EXPECT_NE(std::string::npos, result.out.find("\t\t" + already + "\n")) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("* 1 file is bad.\n")) << result.out;
  EXPECT_NE(std::string::npos, ReadWholeFile(album_ + "/BadFiles.txt").find("# " + already));

  // Written to since: something other than the disk changed it.
  DamageBlockAudio(album_ + "/03 Song.wv", 2);
  AppendBytes(album_ + "/03 Song.wv", "tag");
  result = Run();
  EXPECT_NE(std::string::npos, result.out.find("\t\tchanged since it checked out on " + TodayText() + ".\n"))
      << result.out;
  EXPECT_NE(std::string::npos, result.out.find("* 2 files are bad.\n")) << result.out;
}

// Without --history nothing is read or written: the same run twice tells
// nothing of the first.
TEST_F(HistoryRuns, WithoutTheOptionNoHistoryIsKept) {
  DamageKeepingTime(album_ + "/02 Song.wv");
  ProgramRun run = sandbox_.RunSettings({PathForProgram(album_)});
  run.environment.push_back("XDG_STATE_HOME=" + sandbox_.Root() + "/state");
  EXPECT_EQ(kProblemsFoundStatus, RunProgram(run).exitStatus);
  const ProgramResult again = RunProgram(run);
  EXPECT_EQ(std::string::npos, again.out.find("already bad")) << again.out;
  EXPECT_NE(0, access((sandbox_.Root() + "/state").c_str(), F_OK));
}

TEST_F(HistoryRuns, TheDefaultPlaceIsBelowTheUsersStateFolder) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "Wine's %LOCALAPPDATA% is its prefix's";
  for (const bool set : {true, false}) {
    SCOPED_TRACE(set ? "XDG_STATE_HOME" : "HOME");
    ProgramRun run = sandbox_.RunSettings({"--history", album_});
    if (set) run.environment.push_back("XDG_STATE_HOME=" + sandbox_.Root() + "/state");
    else run.unset.push_back("XDG_STATE_HOME");
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(0, result.exitStatus) << result.out;
    const std::string place = set ? sandbox_.Root() + "/state/sonaudit/history.sqlite"
                                  : sandbox_.Home() + "/.local/state/sonaudit/history.sqlite";
    EXPECT_EQ(3, RecordCount(place));
  }
}

// A history that cannot be used ends the run before any search or check,
// names itself and the reason, and is left as it was.
TEST_F(HistoryRuns, AHistoryThatCannotBeUsedEndsTheRunBeforeAnyCheck) {
  struct Case {
    const char* name;
    std::string content;
    const char* reason;
  } cases[] = {
      {"a text file", std::string(3000, 'x'), "it is not a history"},
      {"a folder", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(history_.c_str());
    if (c.content.empty())
      ASSERT_EQ(0, mkdir(history_.c_str(), 0755));
    else
      WriteWholeFile(history_, c.content);
    const ProgramResult result = Run();
    EXPECT_EQ(kAbortStatus, result.exitStatus) << result.out;
    EXPECT_NE(std::string::npos, result.out.find("Couldn't use the history '" + PathForProgram(history_) + "' (\"" +
                                                 c.reason))
        << result.out;
    EXPECT_EQ(std::string::npos, result.out.find("Locating")) << result.out;
    EXPECT_NE(0, access((album_ + "/BadFiles.txt").c_str(), F_OK));
    if (c.content.empty()) {
      rmdir(history_.c_str());
    } else {
      EXPECT_EQ(c.content, ReadWholeFile(history_));
    }
  }
}

// A read-only history (the user's own bits) is refused, not read alone.
TEST_F(HistoryRuns, AReadOnlyHistoryIsRefused) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "a Linux user's permissions";
  std::string whyNot;
  const std::vector<std::string> before = WithoutOverride(&whyNot);
  if (!whyNot.empty()) GTEST_SKIP() << whyNot;
  ASSERT_EQ(0, Run().exitStatus);
  ASSERT_EQ(0, chmod(history_.c_str(), 0444));
  const std::string bytes = ReadWholeFile(history_);
  ProgramRun run = sandbox_.RunSettings({"--history=" + history_, album_});
  const ProgramResult result = RunCommand(Joined(before, ProgramUnderTest().command), run);
  EXPECT_EQ(kAbortStatus, result.exitStatus) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("' (\"it cannot be written")) << result.out;
  EXPECT_EQ(bytes, ReadWholeFile(history_));
}

TEST_F(HistoryRuns, AnEmptyFileNameIsRefusedAsACommandLineError) {
  const ProgramResult result = sandbox_.Run({"--history=", PathForProgram(album_)});
  EXPECT_EQ(kNothingCheckedStatus, result.exitStatus);
  EXPECT_EQ("sonaudit: --history= needs a file name (sonaudit --help)\n", result.err);
}

// Two runs at once on one history both finish, and every verdict of both
// is kept.
TEST_F(HistoryRuns, TwoRunsAtOnceBothFinish) {
  const std::string other = sandbox_.FilePath("Other");
  ASSERT_EQ(0, mkdir(other.c_str(), 0755));
  for (int i = 0; i < 20; ++i) WriteWavpackFixture(other + "/" + std::to_string(i) + ".wv", ShortShape(StoredMd5::Correct));
  ProgramResult first;
  ProgramResult second;
  std::thread one([&] { first = Run(); });
  std::thread two([&] { second = sandbox_.Run({"--history=" + PathForProgram(history_), PathForProgram(other)}); });
  one.join();
  two.join();
  EXPECT_EQ(0, first.exitStatus) << first.out;
  EXPECT_EQ(0, second.exitStatus) << second.out;
  EXPECT_EQ(23, RecordCount(history_));
}

// A run killed mid-way keeps every verdict it showed, and the next run
// finds the history whole.
TEST_F(HistoryRuns, ARunKilledMidWayKeepsEveryVerdictItShowed) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "SIGKILL of a Linux process";
  for (int i = 0; i < 60; ++i)
    WriteWavpackFixture(album_ + "/" + std::to_string(10 + i) + ".wv", ShapeOf(2, 16, 2, 44100 * 2));
  ProgramRun run = sandbox_.RunSettings({"--history=" + history_, album_});
  run.environment.push_back("SONAUDIT_JOBS=1");
  const ProgramResult killed = RunSignalledOnceRecorded(run, 5, SIGKILL);
  const int shown = static_cast<int>(Occurrences(killed.out, "OK "));
  EXPECT_GE(RecordCount(history_), shown) << killed.out;
  const ProgramResult next = Run();
  EXPECT_EQ(0, next.exitStatus) << next.out;
  EXPECT_EQ(63, RecordCount(history_));
}

}  // namespace

namespace {

// Files that checked out lately and were not changed are passed over; a
// bad file, a changed one and one never checked are checked.
TEST_F(HistoryRuns, FilesThatCheckedOutLatelyArePassedOver) {
  WriteWavpackFixture(album_ + "/04 Bad.wv", ShortShape(StoredMd5::Wrong));
  ASSERT_EQ(kProblemsFoundStatus, Run().exitStatus);
  AppendBytes(album_ + "/03 Song.wv", "tag");
  WriteWavpackFixture(album_ + "/05 New.wv", ShortShape(StoredMd5::Correct));
  const std::vector<std::string> arguments = {"--history=" + PathForProgram(history_), "--older-than=30d",
                                              PathForProgram(album_)};
  ProgramResult result = sandbox_.Run(arguments);
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus) << result.out;
  const std::string log = ComparableLog(result.out);
  EXPECT_NE(std::string::npos, log.find(" 2 files checked out within 30d and were passed over.\n")) << log;
  EXPECT_NE(std::string::npos, log.find("1/3:  03 Song.wv")) << log;
  EXPECT_NE(std::string::npos, log.find("2/3:  04 Bad.wv")) << log;
  EXPECT_NE(std::string::npos, log.find("3/3:  05 New.wv  OK")) << log;
  EXPECT_EQ(std::string::npos, log.find("01 Intro.wv")) << log;

  // With the bad file gone, the files passed over change no status.
  ASSERT_EQ(0, std::remove((album_ + "/04 Bad.wv").c_str()));
  result = sandbox_.Run(arguments);
  EXPECT_EQ(0, result.exitStatus) << result.out;
  EXPECT_NE(std::string::npos, result.out.find(" 4 files checked out within 30d and were passed over.\n"))
      << result.out;

  const ProgramResult alone = sandbox_.Run({"--older-than=30d", PathForProgram(album_)});
  EXPECT_EQ(kNothingCheckedStatus, alone.exitStatus);
  EXPECT_EQ("sonaudit: --older-than needs --history, which knows when each file last checked out\n", alone.err);
}

}  // namespace

namespace {

// --json's file lines carry what the history told, the line among the
// reasons.
TEST_F(HistoryRuns, JsonFileLinesCarryTheHistory) {
  const std::vector<std::string> arguments = {"--json", "--history=" + PathForProgram(history_),
                                              PathForProgram(album_)};
  ProgramResult result = sandbox_.Run(arguments);
  ASSERT_EQ(0, result.exitStatus) << result.out << result.err;
  EXPECT_EQ(3u, Occurrences(result.out, "\"history\":{\"last_checked\":null,\"last_result\":null,\"state\":\"first\"}"))
      << result.out;
  DamageKeepingTime(album_ + "/02 Song.wv");
  result = sandbox_.Run(arguments);
  EXPECT_EQ(kProblemsFoundStatus, result.exitStatus);
  const size_t line = result.out.find("02 Song.wv");
  ASSERT_NE(std::string::npos, line) << result.out;
  const std::string fileLine = result.out.substr(line, result.out.find('\n', line) - line);
  EXPECT_NE(std::string::npos, fileLine.find("\"last_result\":\"ok\",\"state\":\"newly_damaged\"}")) << fileLine;
  EXPECT_NE(std::string::npos, fileLine.find("\"newly damaged: it checked out on " + TodayText())) << fileLine;
  EXPECT_NE(std::string::npos, fileLine.find(",\"history\"]")) << fileLine;
  EXPECT_NE(std::string::npos, fileLine.find("\"last_checked\":\"20")) << fileLine;
  EXPECT_EQ(2u, Occurrences(result.out, "\"state\":\"unchanged\"")) << result.out;

  // A history refused: standard output holds the result alone, the reason
  // goes to standard error.
  WriteWholeFile(history_, std::string(3000, 'x'));
  result = sandbox_.Run(arguments);
  EXPECT_EQ(kAbortStatus, result.exitStatus);
  // The status the program gives, whole: 911 on Windows, of which Wine hands on 8 bits.
  const char* abortStatus = ProgramUnderTest().windows ? "911" : "3";
  EXPECT_NE(std::string::npos, result.out.find(std::string("\"exit_status\":") + abortStatus)) << result.out;
  EXPECT_EQ(std::string::npos, result.out.find("Couldn't")) << result.out;
  EXPECT_NE(std::string::npos, result.err.find("sonaudit: couldn't use the history '" + PathForProgram(history_) +
                                               "' (\"it is not a history"))
      << result.err;
}

}  // namespace

namespace {

// The folder of a loopback SSH server mounted with SSHFS, unmounted again
// when the object goes (also when the test fails).
class SshfsMount {
 public:
  SshfsMount(const std::string& root, const std::string& remote, const std::string& home) : point_(root + "/mount") {
    const std::string serverFolder = root + "/sshd";
    if (mkdir(serverFolder.c_str(), 0700) != 0 || mkdir(point_.c_str(), 0755) != 0) throw std::runtime_error("mkdir");
    server_.reset(new LoopbackSshServer(serverFolder, {"127.0.0.1"}, {"PATH=/usr/bin:/bin", "HOME=" + home}));
    const std::string config = root + "/ssh_config";
    server_->WriteClientConfig(config, {{"archive", "127.0.0.1"}});
    // The server's configuration names no subsystem: the SFTP server is
    // started as a command of the session.
    const ProgramResult mounted = RunCommand({"sshfs", "-F", config, "-o", "sftp_server=/usr/lib/openssh/sftp-server",
                                              "archive:" + remote, point_},
                                             ProgramRun{});
    mounted_ = mounted.exitStatus == 0;
    failure_ = mounted.err;
  }
  ~SshfsMount() {
    if (mounted_) RunCommand({"fusermount3", "-u", point_}, ProgramRun{});
  }
  bool Mounted() const { return mounted_; }
  const std::string& Failure() const { return failure_; }
  const std::string& Point() const { return point_; }

 private:
  std::string point_;
  std::unique_ptr<LoopbackSshServer> server_;
  bool mounted_ = false;
  std::string failure_;
};

// SQLite's locks cannot be trusted over the network: a history on SSHFS is
// refused with the reason and where to keep it, and nothing is made there.
TEST_F(HistoryRuns, AHistoryOnANetworkFileSystemIsRefused) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "a Linux mount";
  if (!OnPath("sshfs") || !OnPath("fusermount3")) GTEST_SKIP() << "sshfs or fusermount3 is not installed";
  const std::string remote = sandbox_.Root() + "/remote";
  ASSERT_EQ(0, mkdir(remote.c_str(), 0755));
  SshfsMount mount(sandbox_.Root(), remote, sandbox_.Home());
  ASSERT_TRUE(mount.Mounted()) << mount.Failure();
  for (const std::string& place : {mount.Point() + "/history.sqlite", mount.Point() + "/state/history.sqlite"}) {
    SCOPED_TRACE(place);
    const ProgramResult result = sandbox_.Run({"--history=" + place, album_});
    EXPECT_EQ(kAbortStatus, result.exitStatus) << result.out;
    EXPECT_NE(std::string::npos,
              result.out.find("Couldn't use the history '" + place + "' (\"it lies on a network file system, SSHFS, "
                              "where SQLite's locks cannot be trusted"))
        << result.out;
    EXPECT_NE(std::string::npos, result.out.find("keep the history on a local disk")) << result.out;
    EXPECT_EQ(std::string::npos, result.out.find("Locating")) << result.out;
  }
  EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(remote));
}

}  // namespace

namespace {

// SIGUSR1 asks a run for one line of its progress, as it asks dd: on
// standard error whatever standard output is, or with --json as a line of
// the result; the run goes on to its end.
TEST_F(HistoryRuns, SigusrOneAsksForALineOfProgress) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "a Linux signal";
  for (int i = 0; i < 60; ++i)
    WriteWavpackFixture(album_ + "/" + std::to_string(10 + i) + ".wv", ShapeOf(2, 16, 2, 44100 * 2));
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "the log");
    std::remove(history_.c_str());
    ProgramRun run = sandbox_.RunSettings({"--history=" + history_, album_});
    if (json) run.arguments.insert(run.arguments.begin(), "--json");
    run.environment.push_back("SONAUDIT_JOBS=1");
    const ProgramResult result = RunSignalledOnceRecorded(run, 3, SIGUSR1);
    EXPECT_EQ(0, result.exitStatus) << result.out << result.err;
    if (json) {
      EXPECT_NE(std::string::npos, result.out.find("{\"type\":\"progress\",\"files_done\":")) << result.out;
      EXPECT_NE(std::string::npos, result.out.find(",\"files\":63,\"bytes_done\":")) << result.out;
      EXPECT_EQ("", result.err);
    } else {
      EXPECT_EQ(0u, result.err.find("sonaudit: ")) << result.err;
      EXPECT_NE(std::string::npos, result.err.find(" of 63 files, ")) << result.err;
      EXPECT_NE(std::string::npos, result.err.find(" MB checked, ")) << result.err;
      EXPECT_NE(std::string::npos, result.err.find(" MB/s; time left: ")) << result.err;
      EXPECT_EQ(std::string::npos, result.out.find("files, ")) << result.out;
    }
  }
}

}  // namespace
