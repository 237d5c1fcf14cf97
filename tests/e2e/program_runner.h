#pragma once
#include <functional>
#include <string>
#include <vector>

// How to start the program under test. The native build runs as it is; the
// Windows build runs as {"wine", "sonaudit.exe"} and sees paths converted by
// {"winepath", "-w"}. Every test starts the program through ProgramUnderTest,
// so this is the one place that names it.
// SONAUDIT_WINDOWS_PROGRAM names the .exe to test instead of the native
// program. Wine then runs in the prefix "wineprefix" beside the .exe, made by
// scripts/prepare-wine-prefix.sh, never in the user's own.
struct ProgramCommand {
  std::vector<std::string> command;        // program and anything before its arguments
  std::vector<std::string> pathConverter;  // empty: the program sees our paths as they are
  bool windows = false;                    // the Windows build, run under Wine
};

const ProgramCommand& ProgramUnderTest();

// Whether the program under test decodes WavPack 1 to 3 files: the Windows
// build always links the library with the legacy decoder; the Linux build
// does when it was built with the script's library.
bool ProgramDecodesLegacyFiles();

// The message of a library without the legacy decoder for such a file.
extern const char* const kLegacyRefusal;

// A path of this machine as the program under test sees it.
std::string PathForProgram(const std::string& hostPath);

// The settings ("NAME=value") that make a folder of this machine the
// program's temporary folder.
std::vector<std::string> TemporaryFolderSettings(const std::string& hostFolder);

// What the program prints after its summary about a report it leaves (the
// path as the program sees it). Both builds name it, whether or not a
// desktop opens it too.
std::string ReportNotice(const std::string& reportPath);

// The rule the program draws between the files' lines and its summary.
extern const char* const kRule;

// What joins a folder and a name in the paths the program prints.
char Separator();

// How the report's lines end: the platform's text form, CR LF on Windows
// and LF on Linux.
std::string ReportLineEnd();

// The exit status of a run that aborts: 3 on Linux; 911 on Windows, of which
// Wine hands on the low 8 bits.
extern const int kAbortStatus;
// The exit status of a run that found bad files or folders it could not read.
constexpr int kProblemsFoundStatus = 1;
// The exit status of a run that checked nothing: no .wv file, or a system folder.
constexpr int kNothingCheckedStatus = 2;

// The counter that begins a file's line: "   3/12:  ".
std::string ListingCounter(size_t number, size_t total);

struct ProgramRun {
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // "NAME=value", over the test's own environment
  std::vector<std::string> unset;        // names removed from the environment
  std::string workingFolder;             // empty: the test's own
  int timeoutSeconds = 120;              // then the program is killed
  // Told the program's process id as soon as it runs (to interrupt it from
  // another thread); the process is not reaped before RunProgram returns.
  std::function<void(int processId)> started;
  // Standard output is a pipe whose reader has already gone, as in
  // `sonaudit DIR | head -1` once head has its line: every write fails.
  bool outputReaderGone = false;
};

struct ProgramResult {
  std::string out;
  std::string err;
  int exitStatus = -1;  // the low 8 bits the platform keeps; -1 when killed by a signal
  bool timedOut = false;
};

// Runs the program with standard input from /dev/null, collecting both
// output streams. Fails the calling test when the program cannot be started.
// The Windows build writes its standard output in text mode; its CR LF line
// ends come back as "\n", so that both builds' logs compare alike.
ProgramResult RunProgram(const ProgramRun& run);

// Turns LeakSanitizer off for one run of the sanitized build, keeping the
// suite's other sanitizer options: it cannot work under a tracer, nor stop
// a thread held in a read that never returns, and fails such a run at its
// end. The sanitized suite checks leaks in every other run.
void TurnLeakCheckOff(ProgramRun* run);

// Runs any command the same way (used for the path converter).
ProgramResult RunCommand(const std::vector<std::string>& command, const ProgramRun& run);

// The run with what the program under test needs around it: for the Windows
// build, the test's Wine prefix and locale. For a test that starts the
// program (or a copy of it) its own way.
ProgramRun ForProgramUnderTest(const ProgramRun& run);

// The Wine prefix of the Windows build under test ("wineprefix" beside the
// .exe), or the one chosen with UseWinePrefix.
std::string WinePrefix();
// The environment of every Wine start in a prefix: the prefix, quiet, no
// menu builder, Wine's own temporary files inside the prefix.
std::vector<std::string> WineSettings(const std::string& prefix);

// Makes the runs use another prefix ("" for the Windows build's own again);
// PrivateWinePrefix (e2e/wine_prefix_copy.h) chooses one for a test.
void UseWinePrefix(const std::string& prefix);

// Runs a command (such as {"wine", "reg", "query", ...}) in the Wine prefix
// of the Windows build under test.
ProgramResult RunInWinePrefix(const std::vector<std::string>& command);

// The part of a run's standard output that a test compares: without the
// banner, the spinner, the scan-time line and the closing key prompt.
std::string ComparableLog(const std::string& out);

// Whether a command is on PATH (the WavPack tools, setpriv, ...).
bool OnPath(const std::string& name);
