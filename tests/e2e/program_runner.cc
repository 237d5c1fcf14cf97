#include "e2e/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "gtest/gtest.h"

extern char** environ;

static ProgramCommand ChooseProgram() {
  const char* windowsProgram = getenv("SONAUDIT_WINDOWS_PROGRAM");
  if (windowsProgram != nullptr && windowsProgram[0] != '\0') {
    // Absolute, so that a run in another working folder still finds it.
    char* absolute = realpath(windowsProgram, nullptr);
    std::string program = absolute != nullptr ? absolute : windowsProgram;
    free(absolute);
    return {{"wine", program}, {"winepath", "-w"}, true};
  }
  return {{SONAUDIT_PROGRAM}, {}, false};
}

const ProgramCommand& ProgramUnderTest() {
  static const ProgramCommand program = ChooseProgram();
  return program;
}

bool ProgramDecodesLegacyFiles() { return ProgramUnderTest().windows || SONAUDIT_WAVPACK_LEGACY; }

const char* const kLegacyRefusal = "this legacy WavPack file is deprecated, use version 4.80.0 to transcode";

static std::string& ChosenWinePrefix() {
  static std::string chosen;
  return chosen;
}

void UseWinePrefix(const std::string& prefix) { ChosenWinePrefix() = prefix; }

std::string WinePrefix() {
  if (!ChosenWinePrefix().empty()) return ChosenWinePrefix();
  const std::string program = ProgramUnderTest().command.back();
  return program.substr(0, program.find_last_of('/') + 1) + "wineprefix";
}

// Without the menu builder, Wine writes no menus and no desktop entries into
// the home; its server's Unix folder (Debian's wine makes one per server)
// lies in the prefix, not in /tmp, and goes with it. As
// scripts/wine-environment.sh sets them for the scripts.
std::vector<std::string> WineSettings(const std::string& prefix) {
  const std::string unixTemp = prefix + "/unix-tmp";
  mkdir(unixTemp.c_str(), 0700);
  return {"WINEPREFIX=" + prefix, "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d",
          "TMPDIR=" + unixTemp};
}

// Wine and winepath run in the test prefix, quietly; the prefix must exist
// (wine would otherwise make a plain one, without the tests' settings).
static bool InWinePrefix(ProgramRun* run) {
  const std::string prefix = WinePrefix();
  struct stat status;
  if (stat(prefix.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    ADD_FAILURE() << "no Wine prefix at " << prefix << ": run scripts/prepare-wine-prefix.sh " << prefix;
    return false;
  }
  for (const std::string& setting : WineSettings(prefix)) run->environment.push_back(setting);
  // Wine converts names and arguments through the Unix locale: a UTF-8 one
  // hands every name over intact (and gives the Western code page 1252).
  run->environment.push_back("LC_ALL=C.UTF-8");
  // A wine start that finds no server running starts one, and Wine's own
  // services (explorer, plugplay, rpcss, ...) with it, which takes many
  // seconds; those inherit that program's output pipes and hold them open
  // for as long as the server lives, which ends soon after the last program.
  // So once per test program and prefix a server is started that stays a
  // minute past the last program, and its services are started with their
  // output going nowhere: every later run finds them up and ends as soon as
  // it is done.
  static std::set<std::string> serversStarted;
  if (serversStarted.insert(prefix).second) {
    RunCommand({"sh", "-c", "wineserver -p60 </dev/null >/dev/null 2>&1; winepath -w / </dev/null >/dev/null 2>&1"},
               *run);
  }
  return true;
}

ProgramResult RunInWinePrefix(const std::vector<std::string>& command) {
  ProgramRun run;
  if (!InWinePrefix(&run)) return ProgramResult();
  return RunCommand(command, run);
}

std::string PathForProgram(const std::string& hostPath) {
  const ProgramCommand& program = ProgramUnderTest();
  if (program.pathConverter.empty()) return hostPath;
  std::vector<std::string> command = program.pathConverter;
  command.push_back(hostPath);
  ProgramRun run;
  if (!InWinePrefix(&run)) return hostPath;
  // On a busy machine winepath now and then answers before its prefix is
  // ready, with a bare "\\" or nothing: a path of a drive is asked again.
  std::string path;
  for (int attempt = 0; attempt < 5; ++attempt) {
    path = RunCommand(command, run).out;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return path;
  }
  ADD_FAILURE() << "winepath gave '" << path << "' for " << hostPath;
  return path;
}

// Wine takes TEMP and TMP from the prefix's registry, never from the Unix
// environment; the test prefix sets both to %SONAUDIT_WINE_TEMP%
// (scripts/prepare-wine-prefix.sh).
std::vector<std::string> TemporaryFolderSettings(const std::string& hostFolder) {
  if (ProgramUnderTest().windows) return {"SONAUDIT_WINE_TEMP=" + PathForProgram(hostFolder)};
  return {"TMPDIR=" + hostFolder};
}

std::string ReportNotice(const std::string& reportPath) {
  return " Report: " + reportPath + "\n";
}

char Separator() { return ProgramUnderTest().windows ? '\\' : '/'; }

std::string ReportLineEnd() { return ProgramUnderTest().windows ? "\r\n" : "\n"; }

const int kAbortStatus = ProgramUnderTest().windows ? 911 & 0xFF : 3;

const char* const kRule = "____________________________________________\n\n";

std::string ListingCounter(size_t number, size_t total) {
  char text[48];
  snprintf(text, sizeof text, "% 4i/%i:  ", static_cast<int>(number), static_cast<int>(total));
  return text;
}

static void DropCarriageReturns(std::string* text) {
  size_t kept = 0;
  for (size_t i = 0; i < text->size(); ++i) {
    if ((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n') continue;
    (*text)[kept++] = (*text)[i];
  }
  text->resize(kept);
}

ProgramRun ForProgramUnderTest(const ProgramRun& run) {
  ProgramRun ready = run;
  if (ProgramUnderTest().windows) InWinePrefix(&ready);
  return ready;
}

void TurnLeakCheckOff(ProgramRun* run) {
  const char* options = getenv("ASAN_OPTIONS");
  const std::string others = options != nullptr && options[0] != '\0' ? options + std::string(":") : "";
  run->environment.push_back("ASAN_OPTIONS=" + others + "detect_leaks=0");
}

ProgramResult RunProgram(const ProgramRun& run) {
  const ProgramCommand& program = ProgramUnderTest();
  if (!program.windows) return RunCommand(program.command, run);
  ProgramRun wineRun = run;
  if (!InWinePrefix(&wineRun)) return ProgramResult();
  ProgramResult result = RunCommand(program.command, wineRun);
  // Every run of the program writes to standard output before it can end
  // with status 1: the banner, or the help or the version. Status 1 with
  // nothing written on either stream is Wine failing to start it, which a
  // loaded machine sees now and then; it is started once more, and the
  // test's own output says so. Not for a run that watches the process or
  // closes its output: its first start may have done what the test meant.
  const bool wineNeverStartedIt = !result.timedOut && result.exitStatus == 1 && result.out.empty() &&
                                  result.err.empty() && !run.outputReaderGone && !run.started;
  if (wineNeverStartedIt) {
    fprintf(stderr, "note: Wine ended with status 1 before the program wrote anything; started once more\n");
    result = RunCommand(program.command, wineRun);
  }
  DropCarriageReturns(&result.out);
  DropCarriageReturns(&result.err);
  return result;
}

namespace {

bool NameIn(const std::string& entry, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (entry.compare(0, name.size(), name) == 0 && entry.size() > name.size() && entry[name.size()] == '=')
      return true;
  }
  return false;
}

std::vector<std::string> EnvironmentFor(const ProgramRun& run) {
  std::vector<std::string> replaced = run.unset;
  for (const std::string& setting : run.environment) replaced.push_back(setting.substr(0, setting.find('=')));
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (!NameIn(*entry, replaced)) environment.push_back(*entry);
  }
  environment.insert(environment.end(), run.environment.begin(), run.environment.end());
  return environment;
}

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(&text[0]);
  pointers.push_back(nullptr);
  return pointers;
}

double SecondsNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Reads both pipes until the program closes them or the time is up; reading
// them together keeps a program that fills one pipe from blocking for ever.
bool CollectOutput(int outPipe, int errPipe, int timeoutSeconds, std::string* out, std::string* err) {
  pollfd pipes[2] = {{outPipe, POLLIN, 0}, {errPipe, POLLIN, 0}};
  std::string* sinks[2] = {out, err};
  double deadline = SecondsNow() + timeoutSeconds;
  int open = (outPipe >= 0) + (errPipe >= 0);  // poll passes over a negative descriptor
  while (open > 0) {
    double left = deadline - SecondsNow();
    if (left <= 0) return false;
    int ready = poll(pipes, 2, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || !(pipes[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      ssize_t got = read(pipes[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, got);
      } else if (got == 0 || errno != EINTR) {
        pipes[i].fd = -1;  // poll skips it from now on
        --open;
      }
    }
  }
  return true;
}

}  // namespace

ProgramResult RunCommand(const std::vector<std::string>& command, const ProgramRun& run) {
  ProgramResult result;
  std::vector<std::string> arguments = command;
  arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
  std::vector<std::string> environment = EnvironmentFor(run);
  std::vector<char*> argv = PointersTo(arguments);
  std::vector<char*> envp = PointersTo(environment);

  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  if (!run.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.workingFolder.c_str());

  pid_t child = 0;
  int spawnError = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  if (run.outputReaderGone) {
    close(outPipe[0]);
    outPipe[0] = -1;
  }
  if (spawnError != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << strerror(spawnError);
    return result;
  }

  if (run.started) run.started(child);
  result.timedOut = !CollectOutput(outPipe[0], errPipe[0], run.timeoutSeconds, &result.out, &result.err);
  if (result.timedOut) kill(child, SIGKILL);
  if (outPipe[0] >= 0) close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

namespace {

bool IsSpinnerFrame(char c) { return c == '*' || c == '\\' || c == '|' || c == '/' || c == '-'; }

bool HasAt(const std::string& text, size_t at, const char* expected) {
  return text.compare(at, strlen(expected), expected) == 0;
}

// The spinner draws in place with backspaces: "c\b" for a frame character,
// "d c\b\b\b" once the tenths digit d shows, and " \b" to erase its column.
// How often it turns depends on the decoding speed, so every step of it is
// dropped, leaving the text a terminal would show once the line is complete.
std::string WithoutSpinner(const std::string& text) {
  std::string kept;
  size_t at = 0;
  while (at < text.size()) {
    if (at + 5 < text.size() && isdigit(static_cast<unsigned char>(text[at])) && text[at + 1] == ' ' &&
        IsSpinnerFrame(text[at + 2]) && HasAt(text, at + 3, "\b\b\b")) {
      at += 6;
    } else if (at + 1 < text.size() && (IsSpinnerFrame(text[at]) || text[at] == ' ') && text[at + 1] == '\b') {
      at += 2;
    } else {
      kept += text[at++];
    }
  }
  return kept;
}

}  // namespace

std::string ComparableLog(const std::string& out) {
  std::string log = out;
  // The banner's last line is a short rule and a blank line.
  const std::string bannerEnd = " __\n\n";
  size_t banner = log.find(bannerEnd);
  if (banner != std::string::npos) log.erase(0, banner + bannerEnd.size());
  log = WithoutSpinner(log);
  // A run that takes a second or more (a busy machine) prints its scan time.
  size_t scanTime = log.find("\n Scan time:  ");
  if (scanTime != std::string::npos) {
    size_t lineEnd = log.find('\n', scanTime + 1);
    log.erase(scanTime, lineEnd == std::string::npos ? std::string::npos : lineEnd + 1 - scanTime);
  }
  return log;
}

bool OnPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  size_t start = 0;
  while (start < folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    struct stat status;
    if (end > start && access(candidate.c_str(), X_OK) == 0 && stat(candidate.c_str(), &status) == 0 &&
        !S_ISDIR(status.st_mode))
      return true;
    start = end + 1;
  }
  return false;
}
