// The program on a pseudo-terminal: the title and colour sequences, the bell
// of each alarm, the spinner on screen while a chunk decodes, and the closing
// key wait, which puts the terminal into raw input, ends with the key that is
// typed (and reads it), and gives the terminal its settings back, also when
// the program is interrupted.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/ram_disk.h"
#include "common/shared_corpus.h"
#include "common/wavpack_fixture.h"
#include "e2e/failing_disk.h"
#include "e2e/console_transcript.h"
#include "e2e/json_records.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "common/scratch_folder.h"
#include "gtest/gtest.h"

extern char** environ;

namespace {

// Generous bounds: they only turn a hang into a failure.
constexpr double kRunSeconds = 60;
constexpr double kExitSeconds = 10;

const char kPrompt[] = "Press any key to exit. ";
const char kOldFile[] = "symphonia_v3_ramp_mono_high.wv";  // WavPack 3.97, in the shared corpus

double SecondsNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

void SleepSeconds(double seconds) {
  timespec pause = {static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  nanosleep(&pause, nullptr);
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string Describe(const termios& settings) {
  char text[128];
  snprintf(text, sizeof text, "iflag %#x oflag %#x cflag %#x lflag %#x VMIN %d VTIME %d",
           static_cast<unsigned>(settings.c_iflag), static_cast<unsigned>(settings.c_oflag),
           static_cast<unsigned>(settings.c_cflag), static_cast<unsigned>(settings.c_lflag), settings.c_cc[VMIN],
           settings.c_cc[VTIME]);
  return text;
}

int CountOf(const std::string& text, char c) {
  int count = 0;
  for (char each : text) count += each == c;
  return count;
}

// Where the program's standard streams go besides the terminal.
struct TerminalSetup {
  bool inputFromTerminal = true;
  std::string outputFile;  // not empty: standard output goes to this file instead
  std::string typedAhead;  // keys typed before the program starts
  // In a process group of its own that is not the terminal's foreground
  // one, as `sonaudit DIR &` from a shell with job control.
  bool background = false;
};

// The program started on a fresh pseudo-terminal as its controlling
// terminal, like a program started from a shell. The test keeps the
// terminal's slave side open too, so that the terminal and its settings
// outlive the program and can be inspected after it has ended.
class TerminalSession {
 public:
  TerminalSession() = default;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession() {
    if (child_ > 0 && !reaped_) {
      kill(child_, SIGKILL);
      // A killed process ends at once unless the kernel holds it; then it
      // is left behind rather than hang the tests that follow.
      const double deadline = SecondsNow() + kExitSeconds;
      while (Running() && SecondsNow() < deadline) SleepSeconds(0.01);
      if (!reaped_) ADD_FAILURE() << "the program did not end when killed";
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  // Standard error goes to errorFile, so that what the terminal shows is the
  // console log alone.
  bool Start(const ProgramRun& run, const TerminalSetup& setup, const std::string& errorFile) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty: " << strerror(errno);
      return false;
    }
    // The program gets the slave on 0, 1 and 2 and nothing else of ours.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Typing must not block on a program that never reads (see WriteWithin).
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    tcgetattr(slave_, &atStart_);
    Type(setup.typedAhead);

    // Everything the child needs is made before the fork.
    std::vector<std::string> arguments = ProgramUnderTest().command;
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    std::vector<std::string> environment = Environment(ForProgramUnderTest(run));
    std::vector<char*> argv = PointersTo(arguments);
    std::vector<char*> envp = PointersTo(environment);
    const int errorOut = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int input = setup.inputFromTerminal ? -1 : open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output =
        setup.outputFile.empty() ? -1 : open(setup.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    child_ = fork();
    if (child_ == 0) {
      // A new session whose controlling terminal is the slave, on 0, 1 and 2.
      if (login_tty(dup(slave_)) != 0) _exit(126);  // dup: without close-on-exec
      ResetTestedSignals();
      if (input >= 0) dup2(input, STDIN_FILENO);
      if (output >= 0) dup2(output, STDOUT_FILENO);
      dup2(errorOut, STDERR_FILENO);
      if (setup.background) RunInTheBackground();
      execvpe(argv[0], argv.data(), envp.data());  // "wine" is found on PATH
      _exit(127);
    }
    for (int fd : {errorOut, input, output})
      if (fd >= 0) close(fd);
    if (child_ < 0) {
      ADD_FAILURE() << "fork: " << strerror(errno);
      return false;
    }
    return true;
  }

  // Collects what the program writes to the terminal until `text` has
  // arrived (true) or the time is up or the program has ended without it.
  bool AwaitOutput(const std::string& text, double seconds) {
    const double deadline = SecondsNow() + seconds;
    while (received_.find(text) == std::string::npos) {
      if (SecondsNow() > deadline) return false;
      if (!ReadAvailable(50) && !Running()) {
        ReadAvailable(100);
        return received_.find(text) != std::string::npos;
      }
    }
    return true;
  }

  // Polls the file that receives standard output until it holds `text`.
  static bool AwaitFileText(const std::string& path, const std::string& text, double seconds) {
    const double deadline = SecondsNow() + seconds;
    while (ReadWholeFile(path).find(text) == std::string::npos) {
      if (SecondsNow() > deadline) return false;
      SleepSeconds(0.02);
    }
    return true;
  }

  // Waits until the program has switched the terminal to raw input: no echo,
  // no line editing.
  bool AwaitRawInput(double seconds) {
    const double deadline = SecondsNow() + seconds;
    for (;;) {
      const termios now = Settings();
      if (!(now.c_lflag & ECHO) && !(now.c_lflag & ICANON)) return true;
      if (SecondsNow() > deadline || !Running()) return false;
      ReadAvailable(10);
    }
  }

  // Waits for the program to end, collecting its output meanwhile.
  bool AwaitExit(double seconds) {
    const double deadline = SecondsNow() + seconds;
    while (Running()) {
      if (SecondsNow() > deadline) return false;
      ReadAvailable(20);
    }
    while (ReadAvailable(100)) {
    }
    return true;
  }

  bool Running() {
    if (reaped_) return false;
    if (waitpid(child_, &status_, WNOHANG) == child_) reaped_ = true;
    return !reaped_;
  }

  void Type(const std::string& keys) {
    std::string why;
    if (!WriteWithin(master_, keys.data(), keys.size(), kExitSeconds, false, &why))
      ADD_FAILURE() << "cannot type on the terminal: " << why;
  }

  void Signal(int signalNumber) { kill(child_, signalNumber); }

  // Waits until the program is stopped (SIGSTOP), as /proc tells.
  bool AwaitStopped(double seconds) {
    const double deadline = SecondsNow() + seconds;
    while (SecondsNow() < deadline) {
      const std::string stat = ReadWholeFile("/proc/" + std::to_string(child_) + "/stat");
      const size_t state = stat.rfind(") ");
      if (state != std::string::npos && state + 2 < stat.size() && stat[state + 2] == 'T') return true;
      SleepSeconds(0.01);
    }
    return false;
  }

  // What another program on the same terminal does: a pager that leaves, a
  // shell that takes the terminal back when a job stops.
  void SetSettings(const termios& settings) { tcsetattr(slave_, TCSANOW, &settings); }

  termios Settings() const {
    termios now = {};
    tcgetattr(slave_, &now);
    return now;
  }
  const termios& SettingsAtStart() const { return atStart_; }

  // Input that reached the terminal but was never read, once the program
  // has ended: the terminal is switched to raw input to take it all.
  std::string UnreadInput() {
    termios raw = Settings();
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave_, TCSANOW, &raw);
    std::string unread;
    char buffer[64];
    ssize_t got;
    // Raw input with VMIN 0 returns at once; the poll keeps it so should the
    // settings not have taken.
    pollfd terminal = {slave_, POLLIN, 0};
    while (poll(&terminal, 1, 0) > 0 && (got = read(slave_, buffer, sizeof buffer)) > 0) unread.append(buffer, got);
    return unread;
  }

  // Everything the terminal received, as a terminal's log compares.
  std::string Shown() const { return ComparableTerminalText(received_); }
  const std::string& Received() const { return received_; }

  bool ExitedWith(int exitStatus) const { return reaped_ && WIFEXITED(status_) && WEXITSTATUS(status_) == exitStatus; }
  bool KilledBy(int signalNumber) const {
    return reaped_ && WIFSIGNALED(status_) && WTERMSIG(status_) == signalNumber;
  }
  std::string HowItEnded() const {
    if (!reaped_) return "still running";
    if (WIFEXITED(status_)) return "exit status " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_)) return std::string("killed by ") + strsignal(WTERMSIG(status_));
    return "status " + std::to_string(status_);
  }

 private:
  // Writes all of bytes to a descriptor that does not block, collecting the
  // terminal's output meanwhile (a program blocked on writing to its
  // terminal reads nothing). Gives up when `seconds` have passed, and when
  // whileRunning and the program has ended, instead of waiting for a reader
  // that never comes.
  bool WriteWithin(int descriptor, const char* bytes, size_t size, double seconds, bool whileRunning,
                   std::string* why) {
    const double deadline = SecondsNow() + seconds;
    while (size > 0) {
      const ssize_t put = write(descriptor, bytes, size);
      if (put > 0) {
        bytes += put;
        size -= static_cast<size_t>(put);
        continue;
      }
      if (put < 0 && errno != EAGAIN && errno != EINTR) {
        *why = strerror(errno);
        return false;
      }
      if (whileRunning && !Running()) {
        *why = std::to_string(size) + " bytes were left untaken when the program ended (" + HowItEnded() + ")";
        return false;
      }
      if (SecondsNow() > deadline) {
        *why = std::to_string(size) + " bytes were still untaken after " + std::to_string(static_cast<int>(seconds)) +
               " s: the program stopped reading";
        return false;
      }
      pollfd room = {descriptor, POLLOUT, 0};
      poll(&room, 1, 10);
      ReadAvailable(10);
    }
    return true;
  }

  // The signals these tests send reach the program as a terminal's own
  // would: a runner started under nohup (SIGHUP ignored), as a background job
  // of a script (SIGINT and SIGQUIT ignored) or with signals blocked passes
  // none of that on to the program under test.
  static void ResetTestedSignals() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGTTOU, SIGTTIN})
      signal(signalNumber, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
  }

  // In the forked child, the session's leader and so its terminal's
  // foreground: the program runs in a grandchild in a group of its own,
  // while the child stays in the foreground and ends as the program does.
  // A program that stops for the terminal (SIGTTOU) is never waited for to
  // its end: the child then ends with status 125.
  static void RunInTheBackground() {
    const pid_t program = fork();
    if (program < 0) _exit(126);
    if (program == 0) {
      setpgid(0, 0);
      return;
    }
    setpgid(program, program);
    int status = 0;
    while (waitpid(program, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    if (WIFSTOPPED(status)) {
      kill(program, SIGKILL);
      _exit(125);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 124);
  }

  // Reads what is there, waiting at most waitMs for the first byte.
  bool ReadAvailable(int waitMs) {
    pollfd terminal = {master_, POLLIN, 0};
    if (poll(&terminal, 1, waitMs) <= 0 || !(terminal.revents & POLLIN)) return false;
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    received_.append(buffer, got);
    return true;
  }

  static std::vector<std::string> Environment(const ProgramRun& run) {
    std::vector<std::string> replaced = run.unset;
    for (const std::string& setting : run.environment) replaced.push_back(setting.substr(0, setting.find('=')));
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string setting = *entry;
      bool keep = true;
      for (const std::string& name : replaced) keep = keep && setting.compare(0, name.size() + 1, name + "=") != 0;
      if (keep) environment.push_back(setting);
    }
    environment.insert(environment.end(), run.environment.begin(), run.environment.end());
    return environment;
  }

  static std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
    return pointers;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  termios atStart_ = {};
  std::string received_;
};

constexpr int kBadEvery = 3;  // so that checks ahead of the file shown meet bad files

class TerminalTest : public testing::Test {
 protected:
  // count tiny files b0000.wv, b0001.wv, ...: enough that their lines fill
  // the terminal. Every kBadEvery-th one from badFrom is bad (none for -1).
  void WriteTinyFiles(int count, int badFrom) {
    FixtureShape tiny;
    tiny.frames = 441;
    const std::string bytes = ReadWholeFile(WriteWavpackFixture(sandbox_.Root() + "/tiny.wv", tiny).path);
    tiny.md5 = StoredMd5::Wrong;
    const std::string badBytes = ReadWholeFile(WriteWavpackFixture(sandbox_.Root() + "/bad.wv", tiny).path);
    for (int i = 0; i < count; ++i) {
      char name[32];
      snprintf(name, sizeof name, "b%04d.wv", i);
      WriteWholeFile(sandbox_.FilePath(name), badFrom >= 0 && i % kBadEvery == badFrom ? badBytes : bytes);
    }
  }

  void SetUp() override {
    if (ProgramUnderTest().windows) GTEST_SKIP() << "the terminal behaviour is the Linux build's";
  }

  WavpackFixture WriteFixture(const std::string& name, StoredMd5 md5) {
    FixtureShape shape;
    shape.md5 = md5;
    return WriteWavpackFixture(sandbox_.FilePath(name), shape);
  }

  bool Start(const std::string& target, const TerminalSetup& setup = TerminalSetup(),
             const std::vector<std::string>& environment = {}) {
    ProgramRun run = sandbox_.RunSettings({target});
    run.environment.insert(run.environment.end(), environment.begin(), environment.end());
    return session_.Start(run, setup, sandbox_.Root() + "/stderr.txt");
  }

  // The program has printed the prompt, taken the terminal into raw input
  // and still waits for a key a while later.
  void ExpectWaitingForKey() {
    ASSERT_TRUE(session_.AwaitOutput(kPrompt, kRunSeconds))
        << "no prompt; " << session_.HowItEnded() << "; the terminal shows:\n" << session_.Shown();
    ExpectWaitingAfterPrompt();
  }
  void ExpectWaitingAfterPrompt() {
    ASSERT_TRUE(session_.AwaitRawInput(kExitSeconds))
        << "the terminal never went to raw input (" << Describe(session_.Settings()) << "); "
        << session_.HowItEnded();
    SleepSeconds(0.3);
    ASSERT_TRUE(session_.Running()) << "the program did not wait for a key: " << session_.HowItEnded();
  }

  // A key typed once the prompt waits for it. The prompt shows a moment
  // before the wait begins by discarding what was typed so far, and a key
  // typed in that moment would be discarded with it.
  void TypeKeyAtThePrompt() {
    ASSERT_TRUE(session_.AwaitRawInput(kExitSeconds))
        << "the terminal never went to raw input (" << Describe(session_.Settings()) << "); "
        << session_.HowItEnded();
    session_.Type("x");
  }

  void ExpectSettingsRestored() {
    EXPECT_TRUE(SameSettings(session_.Settings(), session_.SettingsAtStart()))
        << "now:    " << Describe(session_.Settings()) << "\nbefore: " << Describe(session_.SettingsAtStart());
  }

  // Starts the program on held.wv, a 24-bit file of three decode calls of
  // 87,381 frames on the tests' disk, whose bytes past the first piece the
  // program reads of a file alone on its disk are held: the file opens and
  // its line shows, and its check then waits in the first chunk until the
  // held reads are released. Skips where the disk cannot be mounted.
  void StartOnAHeldFile() {
    const std::string bytes =
        ReadWholeFile(WriteWavpackFixture(heldFolder_.Path() + "/held.wv", ShapeOf(2, 24, 3, 200000)).path);
    const size_t head = 256 * 1024;
    ASSERT_LT(head, bytes.size() / 2);
    heldDisk_.reset(new FailingDisk(heldFolder_.Path(), {FailingDisk::HeldBytes("held.wv", head, bytes.size())}));
    if (!heldDisk_->WhyNot().empty()) GTEST_SKIP() << heldDisk_->WhyNot();
    ASSERT_TRUE(Start(heldDisk_->MountPoint() + "/held.wv"));
  }

  RunSandbox sandbox_;
  TerminalSession session_;
  ScratchFolder heldFolder_;
  std::unique_ptr<FailingDisk> heldDisk_;
};

// The whole log of a failing file as the terminal shows it, colours and
// bells included, up to the prompt.
TEST_F(TerminalTest, ShowsTitleColoursAndBellsOfABadFile) {
  WavpackFixture wrong = WriteFixture("wrong.wv", StoredMd5::Wrong);
  ASSERT_TRUE(Start(wrong.path));
  ASSERT_TRUE(session_.AwaitOutput(kPrompt, kRunSeconds)) << session_.HowItEnded() << "\n" << session_.Shown();

  ExpectedConsole expected(true);
  expected.Title().Banner().Text(" Checking file:\n");
  expected.FolderHeader(sandbox_.Files()).ListingLine(1, 1, "wrong.wv").Spinner(2);
  expected.Md5MismatchVerdict(wrong.storedMd5, wrong.dataMd5);
  expected.Summary(1, 1, sandbox_.ReportPath()).End().Prompt();
  const std::string shown = WithoutScanTime(session_.Shown());
  EXPECT_EQ(shown, ComparableTerminalText(expected.Bytes()));

  // Spelled out in the bytes as they came: the terminal's title saved and
  // the program's set, the title's own terminator, the one alarm and the
  // prompt's bell; the colours around number and failure.
  const std::string& raw = session_.Received();
  EXPECT_EQ(CountOf(WithoutProgressTitles(raw), '\a'), 3);
  EXPECT_EQ(raw.find(std::string(kTitleSequence) + "\x1b[1m\r\n- Sonaudit v1.1 -  "), 0u);
  EXPECT_NE(raw.find("\x1b[0;1m   1\x1b[0m/1:  wrong.wv  "), std::string::npos);
  EXPECT_NE(raw.find("\x1b[0;91m\t\tData didn't match stored MD5 hash.\r\n\a\x1b[0m"), std::string::npos);

  // The key ends the prompt's line, and the terminal gets its own title back.
  ASSERT_NO_FATAL_FAILURE(TypeKeyAtThePrompt());
  ASSERT_TRUE(session_.AwaitExit(kExitSeconds)) << "the key did not end the program";
  EXPECT_TRUE(session_.ExitedWith(kProblemsFoundStatus)) << session_.HowItEnded();
  const std::string end = std::string(kPrompt) + "\r\n" + kTitleRestore;
  EXPECT_EQ(raw.rfind(end), raw.size() - end.size()) << testing::PrintToString(raw.substr(raw.size() - 40));
}

TEST_F(TerminalTest, ShowsAGoodFileInLightGreen) {
  WavpackFixture good = WriteFixture("good.wv", StoredMd5::Correct);
  ASSERT_TRUE(Start(good.path));
  ASSERT_TRUE(session_.AwaitOutput(kPrompt, kRunSeconds)) << session_.HowItEnded() << "\n" << session_.Shown();

  ExpectedConsole expected(true);
  expected.Title().Banner().Text(" Checking file:\n");
  expected.FolderHeader(sandbox_.Files()).ListingLine(1, 1, "good.wv").Spinner(2).PassedVerdict();
  expected.Summary(1, 0, "").End().Prompt();
  const std::string shown = WithoutScanTime(session_.Shown());
  EXPECT_EQ(shown, ComparableTerminalText(expected.Bytes()));
  EXPECT_NE(shown.find("\x1b[0;92mOK \n\x1b[0m"), std::string::npos);
  EXPECT_EQ(CountOf(shown, '\a'), 2) << "no alarm for a good file";

  ASSERT_NO_FATAL_FAILURE(TypeKeyAtThePrompt());
  ASSERT_TRUE(session_.AwaitExit(kExitSeconds)) << "the key did not end the program";
  EXPECT_TRUE(session_.ExitedWith(0)) << session_.HowItEnded();
}

// A person at the terminal of a desktop session gets the report opened on
// the desktop, and named in the log as well.
TEST_F(TerminalTest, AtTheTerminalTheReportOpensOnTheDesktop) {
  WriteFixture("wrong.wv", StoredMd5::Wrong);
  const std::string opened = sandbox_.Root() + "/opened.txt";
  ProgramRun run = sandbox_.RunSettings({sandbox_.Files()});
  ASSERT_TRUE(AddRecordingXdgOpen(sandbox_.Root() + "/tools", opened, &run));
  ASSERT_TRUE(session_.Start(run, TerminalSetup(), sandbox_.Root() + "/stderr.txt"));
  ASSERT_TRUE(session_.AwaitOutput(kPrompt, kRunSeconds)) << session_.HowItEnded() << "\n" << session_.Shown();
  EXPECT_NE(session_.Shown().find(ReportNotice(sandbox_.FilePath("BadFiles.txt"))), std::string::npos);
  // xdg-open is started detached: it may still be on its way.
  for (int wait = 0; wait < 500 && access(opened.c_str(), F_OK) != 0; ++wait) SleepSeconds(0.01);
  SleepSeconds(0.05);
  EXPECT_EQ(ReadWholeFile(opened), sandbox_.FilePath("BadFiles.txt") + "\n");
  ASSERT_NO_FATAL_FAILURE(TypeKeyAtThePrompt());
  ASSERT_TRUE(session_.AwaitExit(kExitSeconds)) << "the key did not end the program";
  EXPECT_TRUE(session_.ExitedWith(kProblemsFoundStatus)) << session_.HowItEnded();
}

// A file on a slow disk lets the test hold the decoding in its first chunk:
// what the terminal shows then is what a user sees while a long file
// decodes. The spinner's first step must be there, not held back until the
// chunk is done.
TEST_F(TerminalTest, SpinnerStepIsShownWhileItsChunkDecodes) {
  StartOnAHeldFile();
  if (IsSkipped() || HasFatalFailure()) return;

  const std::string lineWithFirstStep = "/1:  held.wv  " + SgrFor(11) + "*\b";
  // The reads stay held however long this waits, so a loaded machine may
  // take its time.
  EXPECT_TRUE(session_.AwaitOutput(lineWithFirstStep, kRunSeconds))
      << "while the first chunk decodes the terminal shows:\n" << testing::PrintToString(session_.Shown());

  heldDisk_->ReleaseHeldReads();
  ASSERT_TRUE(session_.AwaitOutput(kPrompt, kRunSeconds)) << session_.HowItEnded() << "\n" << session_.Shown();
  ASSERT_NO_FATAL_FAILURE(TypeKeyAtThePrompt());
  ASSERT_TRUE(session_.AwaitExit(kExitSeconds)) << "the key did not end the program";
}

// The spinner steps once before every decode call, the last (empty) one
// included: k + 1 draws for a file the library delivers in k chunks, then
// one erase. A chunk is 174,762 / channels frames; a stereo file of 6 s or
// more given several cores is decoded in runs of six chunks.
struct SpinnerCase {
  const char* name;
  int channels;
  int64_t frames;
  int draws;
  const char* jobs = "1";
};

void PrintTo(const SpinnerCase& file, std::ostream* out) { *out << file.name; }

class TerminalSpinnerTest : public TerminalTest, public testing::WithParamInterface<SpinnerCase> {};

TEST_P(TerminalSpinnerTest, DrawsOncePerDecodeCall) {
  FixtureShape shape;
  shape.channels = GetParam().channels;
  shape.frames = GetParam().frames;
  shape.blockSamples = 0;  // the library's own block size: fewer blocks for the longer files
  WavpackFixture fixture = WriteWavpackFixture(sandbox_.FilePath("spin.wv"), shape);
  TerminalSetup setup;
  setup.inputFromTerminal = false;
  ASSERT_TRUE(Start(fixture.path, setup, {std::string("SONAUDIT_JOBS=") + GetParam().jobs}));
  ASSERT_TRUE(session_.AwaitExit(kRunSeconds)) << session_.HowItEnded();

  ExpectedConsole expected(true);
  expected.Title().Banner().Text(" Checking file:\n");
  expected.FolderHeader(sandbox_.Files()).ListingLine(1, 1, "spin.wv").Spinner(GetParam().draws);
  expected.PassedVerdict().Summary(1, 0, "").End();
  EXPECT_EQ(WithoutScanTime(session_.Shown()), ComparableTerminalText(expected.Bytes() + kTitleRestore));
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TerminalSpinnerTest,
    testing::Values(
        // 87,381 + 87,381 + 25,238 frames.
        SpinnerCase{"Stereo200000Frames", 2, 200000, 4},
        // Exactly one full chunk, then the empty call.
        SpinnerCase{"MonoOneFullChunk", 1, 174762, 2},
        SpinnerCase{"MonoOneFrameMore", 1, 174763, 3},
        // Chunks of 29,127 frames.
        SpinnerCase{"SixChannels30000Frames", 6, 30000, 3},
        // Six chunks: the frame string comes round to "*" again.
        SpinnerCase{"StereoSixChunks", 2, 6 * 87381, 7},
        // Four cores: too short to split, one core's chunks.
        SpinnerCase{"ShortStereoOnFourCores", 2, 200000, 4, "4"},
        // Split: a run of six chunks, the frame left, then the empty call.
        SpinnerCase{"SplitStereoSixChunksAndAFrame", 2, 6 * 87381 + 1, 3, "4"},
        // Split, the digest beside the decode, in one core's chunks.
        SpinnerCase{"SplitSixChannels300000Frames", 6, 300000, 12, "4"}),
    [](const testing::TestParamInfo<SpinnerCase>& info) { return info.param.name; });

// Keys typed while files are checked are not echoed into the log's lines:
// the echo is off while the run lasts (line editing stays), the prompt's
// wait discards what was typed, and the terminal has its settings back.
TEST_F(TerminalTest, KeysTypedWhileFilesAreCheckedAreNotEchoed) {
  StartOnAHeldFile();
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(session_.AwaitOutput("/1:  held.wv  ", kRunSeconds)) << session_.HowItEnded() << "\n"
                                                                     << session_.Shown();
  const termios checking = session_.Settings();
  EXPECT_FALSE(checking.c_lflag & ECHO) << Describe(checking);
  EXPECT_TRUE(checking.c_lflag & ICANON) << Describe(checking);
  session_.Type("TYPED");
  heldDisk_->ReleaseHeldReads();
  ASSERT_TRUE(session_.AwaitOutput(kPrompt, kRunSeconds)) << session_.HowItEnded() << "\n" << session_.Shown();
  ASSERT_NO_FATAL_FAILURE(TypeKeyAtThePrompt());
  ASSERT_TRUE(session_.AwaitExit(kExitSeconds)) << "the key did not end the program";
  EXPECT_TRUE(session_.ExitedWith(0)) << session_.HowItEnded();
  EXPECT_EQ(session_.Shown().find("TYPED"), std::string::npos) << session_.Shown();
  ExpectSettingsRestored();
  EXPECT_EQ(session_.UnreadInput(), "");
}

// A failed report write ends the run with its message where the user can
// read it: a window opened from the folder menu waits for the closing key
// as after any other end.
TEST_F(TerminalTest, AFailedReportWriteWaitsForTheClosingKey) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs for the full disk needs root";
  const std::string volume = sandbox_.Root() + "/volume";
  ASSERT_EQ(0, mkdir(volume.c_str(), 0755));
  TmpfsMount full(volume, 1 << 20);
  if (!full.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs at " << volume << " (" << full.Error() << ")";
  LeaveFreePages(volume, 0);
  if (HasFatalFailure()) return;
  ProgramRun run = sandbox_.RunSettings({WriteFixture("wrong.wv", StoredMd5::Wrong).path});
  for (std::string& setting : run.environment)
    if (setting.compare(0, 7, "TMPDIR=") == 0) setting = "TMPDIR=" + volume;
  ASSERT_TRUE(session_.Start(run, TerminalSetup(), sandbox_.Root() + "/stderr.txt"));
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey());
  const std::string abort = "Error writing to '" + volume + "/TEMP_BadFiles.txt' (\"No space left on device\")\n";
  EXPECT_NE(session_.Shown().find(abort), std::string::npos) << session_.Shown();
  ASSERT_NO_FATAL_FAILURE(TypeKeyAtThePrompt());
  ASSERT_TRUE(session_.AwaitExit(kExitSeconds)) << "the key did not end the program";
  EXPECT_TRUE(session_.ExitedWith(kAbortStatus)) << session_.HowItEnded();
  ExpectSettingsRestored();
}

// A run in the background (`sonaudit DIR &`) leaves the terminal to the
// shell: it changes none of its settings, waits for no key and ends by
// itself, where a change of the settings would have stopped it (SIGTTOU).
TEST_F(TerminalTest, ARunInTheBackgroundNeitherStopsNorWaits) {
  for (StoredMd5 md5 : {StoredMd5::Correct, StoredMd5::Wrong}) {
    const bool bad = md5 == StoredMd5::Wrong;
    SCOPED_TRACE(bad ? "bad file" : "good file");
    TerminalSetup setup;
    setup.background = true;
    TerminalSession session;
    ASSERT_TRUE(session.Start(sandbox_.RunSettings({WriteFixture(bad ? "bad.wv" : "good.wv", md5).path}), setup,
                              sandbox_.Root() + "/stderr.txt"));
    ASSERT_TRUE(session.AwaitExit(kRunSeconds)) << session.HowItEnded();
    EXPECT_TRUE(session.ExitedWith(bad ? kProblemsFoundStatus : 0)) << session.HowItEnded() << "\n"
                                                                   << session.Shown();
    EXPECT_EQ(session.Shown().find(kPrompt), std::string::npos) << session.Shown();
    EXPECT_TRUE(SameSettings(session.Settings(), session.SettingsAtStart()))
        << "now:    " << Describe(session.Settings()) << "\nbefore: " << Describe(session.SettingsAtStart());
    std::remove(sandbox_.ReportPath().c_str());
  }
}

// Any key ends the wait, and the whole of it is read: an arrow key sends
// three bytes, none of which may be left for the shell.
struct KeyCase {
  const char* name;
  const char* bytes;
};

void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.name; }

class TerminalKeyTest : public TerminalTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(TerminalKeyTest, EndsTheWaitAndIsRead) {
  ASSERT_TRUE(Start(WriteFixture("good.wv", StoredMd5::Correct).path));
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey());
  const std::string beforeKey = session_.Received();

  session_.Type(GetParam().bytes);
  ASSERT_TRUE(session_.AwaitExit(kExitSeconds)) << "the key did not end the program";
  EXPECT_TRUE(session_.ExitedWith(0)) << session_.HowItEnded();
  EXPECT_EQ(session_.Received(), beforeKey + "\r\n" + kTitleRestore)
      << "the key was echoed, or the program wrote more than the line's end and the title's pop";
  ExpectSettingsRestored();
  EXPECT_EQ(session_.UnreadInput(), "");
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalKeyTest,
                         testing::Values(KeyCase{"Letter", "x"}, KeyCase{"Enter", "\r"},
                                         KeyCase{"ArrowUp", "\x1b[A"}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// Keys typed while the files are checked answer no prompt: they are
// discarded, a key, a whole line or an arrow alike, and only a key typed at
// the prompt ends the wait.
TEST_F(TerminalTest, KeysTypedBeforeThePromptAreDiscarded) {
  for (const char* typed : {"x", "some words\r", "\x1b[A"}) {
    SCOPED_TRACE(testing::PrintToString(typed));
    TerminalSession session;
    TerminalSetup setup;
    setup.typedAhead = typed;
    ASSERT_TRUE(session.Start(sandbox_.RunSettings({WriteFixture("good.wv", StoredMd5::Correct).path}), setup,
                              sandbox_.Root() + "/stderr.txt"));
    ASSERT_TRUE(session.AwaitOutput(kPrompt, kRunSeconds)) << session.HowItEnded() << "\n" << session.Shown();
    ASSERT_TRUE(session.AwaitRawInput(kExitSeconds)) << "the keys typed ahead ended the wait: " << session.HowItEnded();
    SleepSeconds(0.3);
    ASSERT_TRUE(session.Running()) << "the keys typed ahead ended the wait: " << session.HowItEnded();
    session.Type("y");
    ASSERT_TRUE(session.AwaitExit(kExitSeconds)) << "the key did not end the program";
    EXPECT_TRUE(session.ExitedWith(0)) << session.HowItEnded();
    EXPECT_EQ(session.UnreadInput(), "");
  }
}

// Interrupted at the prompt, the program ends by the signal, as a program
// does, and leaves the terminal as it found it.
struct InterruptCase {
  const char* name;
  const char* typed;  // empty: the signal is sent to the process
  int signalNumber;
};

void PrintTo(const InterruptCase& interrupt, std::ostream* out) { *out << interrupt.name; }

class TerminalInterruptTest : public TerminalTest, public testing::WithParamInterface<InterruptCase> {};

TEST_P(TerminalInterruptTest, RestoresTheSettings) {
  ASSERT_TRUE(Start(WriteFixture("good.wv", StoredMd5::Correct).path));
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey());

  if (GetParam().typed[0] != '\0')
    session_.Type(GetParam().typed);
  else
    session_.Signal(GetParam().signalNumber);
  // As long as a run may take: a loaded machine may be slow to end it.
  ASSERT_TRUE(session_.AwaitExit(kRunSeconds)) << "the interrupt did not end the program";
  EXPECT_TRUE(session_.KilledBy(GetParam().signalNumber)) << session_.HowItEnded();
  ExpectSettingsRestored();
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalInterruptTest,
                         testing::Values(InterruptCase{"CtrlC", "\x03", SIGINT},
                                         InterruptCase{"Terminate", "", SIGTERM}),
                         [](const testing::TestParamInfo<InterruptCase>& info) { return info.param.name; });

// Whatever another program does to the terminal while the program waits, the
// first key ends the wait: a pager that leaves the terminal in line mode with
// echo (`sonaudit DIR | less` after q), or a shell that takes the terminal
// back when the job is stopped (Ctrl+Z) and hands it over again with fg.
struct TerminalChangeCase {
  const char* name;
  bool stopped;  // the program is stopped while the terminal changes
};

void PrintTo(const TerminalChangeCase& change, std::ostream* out) { *out << change.name; }

class TerminalChangeTest : public TerminalTest, public testing::WithParamInterface<TerminalChangeCase> {};

TEST_P(TerminalChangeTest, TheFirstKeyStillEndsTheWait) {
  ASSERT_TRUE(Start(WriteFixture("good.wv", StoredMd5::Correct).path));
  ASSERT_NO_FATAL_FAILURE(ExpectWaitingForKey());
  if (GetParam().stopped) {
    session_.Signal(SIGSTOP);
    ASSERT_TRUE(session_.AwaitStopped(kExitSeconds)) << session_.HowItEnded();
  }
  session_.SetSettings(session_.SettingsAtStart());
  if (GetParam().stopped) session_.Signal(SIGCONT);
  ASSERT_TRUE(session_.AwaitRawInput(kExitSeconds)) << "raw input was not set again: "
                                                    << Describe(session_.Settings());

  session_.Type("x");
  ASSERT_TRUE(session_.AwaitExit(kExitSeconds)) << "the key did not end the program";
  EXPECT_TRUE(session_.ExitedWith(0)) << session_.HowItEnded();
  ExpectSettingsRestored();
  EXPECT_EQ(session_.UnreadInput(), "");
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalChangeTest,
                         testing::Values(TerminalChangeCase{"PagerLeavesLineMode", false},
                                         TerminalChangeCase{"StoppedAndContinued", true}),
                         [](const testing::TestParamInfo<TerminalChangeCase>& info) { return info.param.name; });

// Interrupted while it checks, the program leaves the terminal in its own
// colour, keeps a report that has entries and removes one that has none.
// Many files give the program more to write than the terminal holds: while
// the test does not read, the program waits in a write, mid-check.
struct InterruptedCheckCase {
  const char* name;
  const char* typed;  // empty: the signal is sent to the process
  int signalNumber;
  bool badFileFirst;  // the report has an entry when the interruption comes
  // SONAUDIT_JOBS; nullptr: unset. Set with a bad file first, a bad file
  // follows every kBadEvery files; otherwise every file after the first is good.
  const char* jobs = nullptr;
};


void PrintTo(const InterruptedCheckCase& interrupt, std::ostream* out) { *out << interrupt.name; }

class TerminalInterruptedCheckTest : public TerminalTest,
                                     public testing::WithParamInterface<InterruptedCheckCase> {
 protected:
  // Files checked ahead of the one shown are not yet in the report: it
  // lists the bad files shown, in their order, each whole but perhaps the
  // last, and no other.
  void ExpectEntriesOfShownFilesOnly(const std::string& report) {
    const std::string shown = session_.Shown();
    std::vector<std::string> shownBad = {sandbox_.FilePath("a_bad.wv") + ReportLineEnd()};
    for (int i = 1; i < 3000; i += kBadEvery) {
      char name[32];
      snprintf(name, sizeof name, "b%04d.wv  ", i);
      if (shown.find(name) == std::string::npos) break;
      shownBad.push_back(sandbox_.FilePath(std::string(name, 8)) + ReportLineEnd());
    }
    std::string entries;
    for (size_t at = 0; at < report.size();) {
      const size_t end = report.find('\n', at);
      const std::string line = report.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
      if (line[0] != '#') entries += line;
      at = end == std::string::npos ? report.size() : end + 1;
    }
    // The interruption may come between the last name shown and its entry.
    std::string all;
    for (const std::string& entry : shownBad) all += entry;
    const std::string allButLast = all.substr(0, all.size() - shownBad.back().size());
    EXPECT_TRUE(entries == all || entries == allButLast) << "report:\n" << entries << "\nshown:\n" << shown;
  }
};

TEST_P(TerminalInterruptedCheckTest, RestoresTheColourAndKeepsOnlyAReportWithEntries) {
  const InterruptedCheckCase& interrupt = GetParam();
  constexpr int kGoodFiles = 3000;
  WriteTinyFiles(kGoodFiles, interrupt.jobs != nullptr && interrupt.badFileFirst ? 1 : -1);
  if (interrupt.badFileFirst) WriteFixture("a_bad.wv", StoredMd5::Wrong);
  const std::string report = sandbox_.FilePath("BadFiles.txt");

  std::vector<std::string> environment;
  if (interrupt.jobs != nullptr) environment.push_back(std::string("SONAUDIT_JOBS=") + interrupt.jobs);
  ASSERT_TRUE(Start(sandbox_.Files(), TerminalSetup(), environment));
  const std::string checked = interrupt.badFileFirst ? "a_bad.wv" + ReportLineEnd() + "# " : "";
  // Past the first file: its entry, if it has one, is in the report.
  ASSERT_TRUE(session_.AwaitOutput("b0001.wv  ", kRunSeconds))
      << session_.HowItEnded() << "\n" << session_.Shown();
  ASSERT_TRUE(TerminalSession::AwaitFileText(report, checked, kRunSeconds));
  ASSERT_TRUE(session_.Running()) << session_.HowItEnded();

  if (interrupt.typed[0] != '\0')
    session_.Type(interrupt.typed);
  else
    session_.Signal(interrupt.signalNumber);
  // As long as a run may take: a loaded machine (ThreadSanitizer on two busy
  // cores) may be slow to end it.
  ASSERT_TRUE(session_.AwaitExit(kRunSeconds)) << "the interrupt did not end the program";
  EXPECT_TRUE(session_.KilledBy(interrupt.signalNumber)) << session_.HowItEnded();
  EXPECT_EQ(session_.Shown().find(kPrompt), std::string::npos) << "the run did end before the interruption";

  // The last bytes give the terminal its colour and its own title back.
  const std::string& raw = session_.Received();
  const std::string restore = std::string("\x1b[0m") + kTitleRestore;
  ASSERT_GE(raw.size(), restore.size());
  EXPECT_EQ(raw.substr(raw.size() - restore.size()), restore) << "the terminal is left in a colour or the title";
  ExpectSettingsRestored();
  if (interrupt.badFileFirst) {
    EXPECT_EQ(ReadWholeFile(report).find(sandbox_.FilePath("a_bad.wv") + ReportLineEnd() + "#   md5: "), 0u);
    if (interrupt.jobs != nullptr) ExpectEntriesOfShownFilesOnly(ReadWholeFile(report));
  } else {
    struct stat status;
    EXPECT_NE(lstat(report.c_str(), &status), 0) << "an empty report is left behind";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TerminalInterruptedCheckTest,
    testing::Values(InterruptedCheckCase{"CtrlCWithAnEntry", "\x03", SIGINT, true},
                    InterruptedCheckCase{"CtrlCBeforeAnyEntry", "\x03", SIGINT, false},
                    InterruptedCheckCase{"TerminateBeforeAnyEntry", "", SIGTERM, false},
                    InterruptedCheckCase{"HangUpBeforeAnyEntry", "", SIGHUP, false},
                    InterruptedCheckCase{"CtrlCOnFourJobs", "\x03", SIGINT, true, "4"},
                    InterruptedCheckCase{"CtrlCOnFourJobsBeforeAnyEntry", "\x03", SIGINT, false, "4"}),
    [](const testing::TestParamInfo<InterruptedCheckCase>& info) { return info.param.name; });

// Interrupted with --json, the run's lines end with the summary: each line
// whole, its counts those of the lines before it, its status the one the
// shell sees, the report that stays named. The program is interrupted while
// it waits to write a line to a terminal that is not read: the line is
// finished first.
struct InterruptedJsonCase {
  const char* name;
  int signalNumber;
  const char* jobs;
};

void PrintTo(const InterruptedJsonCase& interrupt, std::ostream* out) { *out << interrupt.name; }

class TerminalInterruptedJsonTest : public TerminalTest, public testing::WithParamInterface<InterruptedJsonCase> {};

TEST_P(TerminalInterruptedJsonTest, EndsWithTheSummaryAndItsStatus) {
  const InterruptedJsonCase& interrupt = GetParam();
  constexpr int kFiles = 3000;
  WriteTinyFiles(kFiles, 0);
  ProgramRun run = sandbox_.RunSettings({"--json", "--jobs", interrupt.jobs, sandbox_.Files()});
  ASSERT_TRUE(session_.Start(run, TerminalSetup(), sandbox_.Root() + "/stderr.txt"));
  ASSERT_TRUE(session_.AwaitOutput("b0001.wv", kRunSeconds)) << session_.HowItEnded() << "\n" << session_.Shown();
  ASSERT_TRUE(session_.Running()) << session_.HowItEnded();
  session_.Signal(interrupt.signalNumber);
  ASSERT_TRUE(session_.AwaitExit(kRunSeconds)) << "the interruption did not end the program";
  EXPECT_TRUE(session_.KilledBy(interrupt.signalNumber)) << session_.HowItEnded();

  std::string out = session_.Received();
  for (size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at)) out.erase(at, 1);
  const std::vector<JsonRecord> records = ParseJsonLines(out);
  ASSERT_GE(records.size(), 3u) << out;
  const JsonRecord& summary = records.back();
  ASSERT_EQ(summary.at("type"), "summary") << out;
  EXPECT_EQ(summary.at("exit_status"), std::to_string(128 + interrupt.signalNumber));
  const std::vector<JsonRecord> files = OfType(records, "file");
  ASSERT_LT(files.size(), static_cast<size_t>(kFiles)) << "the run ended before the interruption";
  size_t bad = 0;
  for (const JsonRecord& file : files) bad += file.at("result") == "bad" ? 1 : 0;
  EXPECT_EQ(summary.at("files"), std::to_string(kFiles));
  EXPECT_EQ(summary.at("bad"), std::to_string(bad));
  EXPECT_EQ(summary.at("report"), sandbox_.FilePath("BadFiles.txt"));
  EXPECT_NE(summary.at("seconds"), "null");
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalInterruptedJsonTest,
                         testing::Values(InterruptedJsonCase{"CtrlC", SIGINT, "1"},
                                         InterruptedJsonCase{"Terminate", SIGTERM, "1"},
                                         InterruptedJsonCase{"CtrlCOnFourJobs", SIGINT, "4"}),
                         [](const testing::TestParamInfo<InterruptedJsonCase>& info) { return info.param.name; });

// Output to a file from a terminal session (`sonaudit DIR > log.txt`): the
// file holds the plain text, its last line ended; no prompt, since no one
// would see it, and no wait; no alarm and no title on the terminal, which
// shows none of the log.
TEST_F(TerminalTest, OutputToAFileKeepsColoursAndBellsOutOfIt) {
  WavpackFixture wrong = WriteFixture("wrong.wv", StoredMd5::Wrong);
  TerminalSetup setup;
  setup.outputFile = sandbox_.Root() + "/log.txt";
  ASSERT_TRUE(Start(wrong.path, setup));
  ASSERT_TRUE(session_.AwaitExit(kRunSeconds)) << "the program waited for a key behind a redirected prompt";
  EXPECT_TRUE(session_.ExitedWith(kProblemsFoundStatus)) << session_.HowItEnded();

  // The listing line and the reasons only: no spinner, no backspace.
  ExpectedConsole expected(false);
  expected.Title().Banner().Text(" Checking file:\n");
  expected.FolderHeader(sandbox_.Files()).ListingLine(1, 1, "wrong.wv");
  expected.Md5MismatchVerdict(wrong.storedMd5, wrong.dataMd5);
  expected.Summary(1, 1, sandbox_.ReportPath()).End();
  EXPECT_EQ(WithoutScanTime(ReadWholeFile(setup.outputFile)), expected.Bytes());
  EXPECT_EQ(ReadWholeFile(setup.outputFile).find('\b'), std::string::npos);
  EXPECT_EQ(session_.Received(), "") << "the terminal gets nothing: no one hears a redirected run's alarm";
  ExpectSettingsRestored();
}

// A file from WavPack 1 to 3 is named in colour 6 (dark yellow) and checks
// out by its frame count and CRC: these versions store no MD5.
TEST_F(TerminalTest, AnOldFileIsNamedInDarkYellow) {
  if (!ProgramDecodesLegacyFiles()) GTEST_SKIP() << "the library was built without its legacy decoder";
  REQUIRE_SHARED_CORPUS();
  const std::string old = sandbox_.FilePath("old.wv");
  WriteWholeFile(old, ReadWholeFile(SharedCorpusFolder() + "/" + kOldFile));
  TerminalSetup setup;
  setup.inputFromTerminal = false;
  ASSERT_TRUE(Start(old, setup));
  ASSERT_TRUE(session_.AwaitExit(kRunSeconds)) << session_.HowItEnded();
  EXPECT_TRUE(session_.ExitedWith(0)) << session_.HowItEnded();
  const std::string shown = session_.Shown();
  EXPECT_NE(shown.find("\x1b[0;33mold.wv  "), std::string::npos) << shown;
  EXPECT_NE(shown.find("\x1b[0;92mOK \n"), std::string::npos) << shown;
}

// No colour where the user asks for none (NO_COLOR set and not empty) or the
// terminal cannot show it (TERM=dumb); the same log otherwise.
TEST_F(TerminalTest, NoColourWhereTheUserOrTheTerminalSaysSo) {
  const std::string good = WriteFixture("good.wv", StoredMd5::Correct).path;
  struct Case {
    const char* setting;
    bool coloured;
  } cases[] = {{"NO_COLOR=1", false}, {"TERM=dumb", false}, {"NO_COLOR=", true}, {"TERM=xterm", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ProgramRun run = sandbox_.RunSettings({good});
    // In place of the sandbox's own setting of that name, if it has one.
    const std::string name = std::string(c.setting).substr(0, std::string(c.setting).find('=') + 1);
    run.environment.erase(std::remove_if(run.environment.begin(), run.environment.end(),
                                         [&](const std::string& s) { return s.compare(0, name.size(), name) == 0; }),
                          run.environment.end());
    run.environment.push_back(c.setting);
    TerminalSetup setup;
    setup.inputFromTerminal = false;
    TerminalSession session;
    ASSERT_TRUE(session.Start(run, setup, sandbox_.Root() + "/stderr.txt"));
    ASSERT_TRUE(session.AwaitExit(kRunSeconds)) << session.HowItEnded();
    // The window title is a terminal sequence too.
    const std::string& shown = session.Received();
    EXPECT_EQ(c.coloured, shown.find("\x1b[") != std::string::npos) << shown;
    EXPECT_EQ(c.coloured, shown.find(kTitleSequence) != std::string::npos) << shown;
    EXPECT_EQ(c.coloured, shown.find(kTitleRestore) != std::string::npos) << shown;
    EXPECT_NE(shown.find("good.wv  "), std::string::npos) << shown;
    EXPECT_NE(shown.find("OK "), std::string::npos) << shown;
  }
}

// Colours on the terminal, but no key can come from /dev/null: no prompt and
// no wait; the log's last line is ended, so the shell's prompt starts a line
// of its own, and the terminal has its own title back.
TEST_F(TerminalTest, InputFromElsewhereEndsWithoutWaiting) {
  TerminalSetup setup;
  setup.inputFromTerminal = false;
  ASSERT_TRUE(Start(WriteFixture("good.wv", StoredMd5::Correct).path, setup));
  ASSERT_TRUE(session_.AwaitExit(kRunSeconds)) << "the program waited for a key that cannot come";
  EXPECT_TRUE(session_.ExitedWith(0)) << session_.HowItEnded();
  const std::string shown = session_.Shown();
  EXPECT_EQ(shown.find(kTitleSequence), 0u);
  EXPECT_NE(shown.find("\x1b[0;92mOK \n"), std::string::npos);
  EXPECT_EQ(shown.find(kPrompt), std::string::npos);
  const std::string end = std::string(" File checks out.\n\x1b[0m") + kTitleRestore;
  const std::string log = WithoutScanTime(shown);
  EXPECT_EQ(log.rfind(end), log.size() - end.size()) << testing::PrintToString(log);
  ExpectSettingsRestored();
}

// A start at the terminal is a person's: it writes the folder menu, for the
// file managers installed (here Nautilus alone: no Dolphin menu), and says
// so on standard error. Once the menu is taken away (--remove-menu) no start
// at the terminal writes it, until --add-menu brings it back.
TEST_F(TerminalTest, AStartAtTheTerminalWritesTheMenuUntilItIsTakenAway) {
  const std::string bin = sandbox_.Root() + "/file-managers";
  ASSERT_EQ(0, mkdir(bin.c_str(), 0755));
  WriteWholeFile(bin + "/nautilus", "#!/bin/sh\n");
  chmod((bin + "/nautilus").c_str(), 0755);
  const std::string path = "PATH=" + bin;
  const std::string script = sandbox_.Home() + "/.local/share/nautilus/scripts/Sonaudit";
  const std::string dolphin = sandbox_.Home() + "/.local/share/kio/servicemenus/sonaudit.desktop";
  const std::string good = WriteFixture("good.wv", StoredMd5::Correct).path;
  auto StartAndEnd = [&] {
    TerminalSession session;
    ProgramRun run = sandbox_.RunSettings({good});
    run.environment.push_back(path);
    ASSERT_TRUE(session.Start(run, TerminalSetup(), sandbox_.Root() + "/stderr.txt"));
    ASSERT_TRUE(session.AwaitOutput(kPrompt, kRunSeconds)) << session.HowItEnded() << ":\n" << session.Shown();
    ASSERT_TRUE(session.AwaitRawInput(kExitSeconds)) << session.HowItEnded();
    session.Type("x");
    ASSERT_TRUE(session.AwaitExit(kExitSeconds)) << "the key did not end the run";
    EXPECT_TRUE(session.ExitedWith(0)) << session.HowItEnded();
  };

  StartAndEnd();
  const std::string told = ReadWholeFile(sandbox_.Root() + "/stderr.txt");
  EXPECT_EQ(0u, told.find("Sonaudit: I've added 'Sonaudit' to your file manager's folder menu:\n"
                          "  - Files (Nautilus): right-click a folder -> Scripts -> Sonaudit\n"))
      << told;
  EXPECT_EQ(std::string::npos, told.find("Dolphin")) << told;
  EXPECT_EQ(0, access(script.c_str(), X_OK));
  EXPECT_NE(0, access(dolphin.c_str(), F_OK));

  ProgramRun removing = sandbox_.RunSettings({"--remove-menu"});
  removing.environment.push_back(path);
  const ProgramResult removed = RunProgram(removing);
  EXPECT_EQ(0, removed.exitStatus) << removed.out << removed.err;
  EXPECT_EQ("Sonaudit: I've removed 'Sonaudit' from the folder menu of:\n  - Files (Nautilus)\n"
            "No start of the program adds it again until you run 'sonaudit --add-menu'.\n",
            removed.out);
  EXPECT_NE(0, access(script.c_str(), F_OK));

  StartAndEnd();
  EXPECT_EQ("", ReadWholeFile(sandbox_.Root() + "/stderr.txt"));
  EXPECT_NE(0, access(script.c_str(), F_OK)) << "a start wrote the menu the user took away";

  ProgramRun adding = sandbox_.RunSettings({"--add-menu"});
  adding.environment.push_back(path);
  const ProgramResult added = RunProgram(adding);
  EXPECT_EQ(0, added.exitStatus) << added.out << added.err;
  EXPECT_EQ(0, access(script.c_str(), X_OK));
  EXPECT_NE(0, access((sandbox_.Home() + "/.config/sonaudit/folder-menu").c_str(), F_OK));
}

// The Windows console window: the program writes its text there with the
// wide console calls, so names in any script show whole whatever the code
// page. Wine shows its console on the terminal it runs in, in UTF-8. (Its
// console turns each half of a character beyond the Basic Multilingual
// Plane, such as an emoji, into U+FFFD, so none is used here.)
TEST(WindowsConsole, ShowsNamesInAnyScript) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "the Windows console; the Linux build writes its UTF-8 as it is";
  RunSandbox sandbox;
  const std::string folder = sandbox.Files() + "/Künstler 日本の音楽";
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  FixtureShape shape;
  shape.frames = 4410;
  WriteWavpackFixture(folder + "/日本語の歌 Ελληνικά.wv", shape);
  // A WavPack 3 file is named in colour 6, dark yellow, which Wine's console
  // shows as the terminal's yellow.
  REQUIRE_SHARED_CORPUS();
  WriteWholeFile(sandbox.FilePath("old.wv"), ReadWholeFile(SharedCorpusFolder() + "/" + kOldFile));

  TerminalSession session;
  ASSERT_TRUE(session.Start(sandbox.RunSettings({PathForProgram(sandbox.Files())}), TerminalSetup(),
                            sandbox.Root() + "/stderr.txt"));
  // The key wait at the end is left to the session's end, which kills it.
  ASSERT_TRUE(session.AwaitOutput("Press any key", kRunSeconds)) << session.Received();
  const std::string& shown = session.Received();
  EXPECT_NE(shown.find("Künstler 日本の音楽:"), std::string::npos) << shown;
  EXPECT_NE(shown.find("日本語の歌 Ελληνικά.wv"), std::string::npos) << shown;
  EXPECT_NE(shown.find("OK "), std::string::npos) << shown;
  EXPECT_NE(shown.find("\x1b[33mold.wv  "), std::string::npos) << shown;
}

}  // namespace

namespace {

// Under Wine's console on a terminal: with standard output in a file the
// prompt is not seen, so the program does not wait; at the console a key
// typed while the files are checked (here before the run began, which the
// console queues alike) answers no prompt, and the first key typed at the
// prompt ends the wait and is taken from the console's input.
TEST(WindowsConsole, WaitsOnlyAtTheConsoleAndOnlyForANewKey) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "TerminalTest covers the Linux build";
  RunSandbox sandbox;
  FixtureShape shape;
  shape.frames = 4410;
  WriteWavpackFixture(sandbox.FilePath("good.wv"), shape);
  const ProgramRun run = sandbox.RunSettings({PathForProgram(sandbox.Files())});

  TerminalSetup redirected;
  redirected.outputFile = sandbox.Root() + "/log.txt";
  TerminalSession toFile;
  ASSERT_TRUE(toFile.Start(run, redirected, sandbox.Root() + "/stderr.txt"));
  ASSERT_TRUE(toFile.AwaitExit(kRunSeconds)) << "the program waited for a key behind a redirected prompt";
  EXPECT_TRUE(toFile.ExitedWith(0)) << toFile.HowItEnded();
  EXPECT_NE(ReadWholeFile(redirected.outputFile).find(" File checks out."), std::string::npos);

  TerminalSetup typedAhead;
  typedAhead.typedAhead = "x";
  TerminalSession atConsole;
  ASSERT_TRUE(atConsole.Start(run, typedAhead, sandbox.Root() + "/stderr.txt"));
  ASSERT_TRUE(atConsole.AwaitOutput("Press any key", kRunSeconds)) << atConsole.Received();
  SleepSeconds(1);
  ASSERT_TRUE(atConsole.Running()) << "no wait at the console, or the key typed ahead ended it: "
                                   << atConsole.HowItEnded();
  atConsole.Type("x");
  ASSERT_TRUE(atConsole.AwaitExit(kExitSeconds)) << "the key did not end the program";
  EXPECT_TRUE(atConsole.ExitedWith(0)) << atConsole.HowItEnded();
  EXPECT_EQ(atConsole.UnreadInput(), "");
}

// Ctrl+C at the console ends the run with the status Windows gives an
// interrupted console program (STATUS_CONTROL_C_EXIT, of which Linux keeps
// the low byte), never with a status that reads as a finished run.
TEST(WindowsConsole, CtrlCEndsWithTheInterruptedStatus) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "a Linux run ends by the signal (TerminalInterruptTest)";
  RunSandbox sandbox;
  FixtureShape tiny;
  tiny.frames = 441;
  const std::string bytes = ReadWholeFile(WriteWavpackFixture(sandbox.Root() + "/tiny.wv", tiny).path);
  for (int i = 0; i < 400; ++i) {
    char name[32];
    snprintf(name, sizeof name, "b%04d.wv", i);
    WriteWholeFile(sandbox.FilePath(name), bytes);
  }
  TerminalSession session;
  ASSERT_TRUE(session.Start(sandbox.RunSettings({PathForProgram(sandbox.Files())}), TerminalSetup(),
                            sandbox.Root() + "/stderr.txt"));
  ASSERT_TRUE(session.AwaitOutput("b0001.wv", kRunSeconds)) << session.HowItEnded() << session.Received();
  session.Type("\x03");
  ASSERT_TRUE(session.AwaitExit(kExitSeconds)) << "Ctrl+C did not end the program";
  constexpr int kControlCExit = 0xC000013A & 0xFF;
  EXPECT_TRUE(session.ExitedWith(kControlCExit)) << session.HowItEnded();
}

}  // namespace
