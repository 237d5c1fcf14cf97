#pragma once
#include <string>
#include <vector>

// How to start the program under test. The native build runs as it is; the
// Windows build runs as {"wine", "sonaudit.exe"} and sees paths converted by
// {"winepath", "-w"}. Every test starts the program through ProgramUnderTest,
// so this is the one place that names it.
struct ProgramCommand {
  std::vector<std::string> command;        // program and anything before its arguments
  std::vector<std::string> pathConverter;  // empty: the program sees our paths as they are
};

const ProgramCommand& ProgramUnderTest();

// A path of this machine as the program under test sees it.
std::string PathForProgram(const std::string& hostPath);

struct ProgramRun {
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // "NAME=value", over the test's own environment
  std::vector<std::string> unset;        // names removed from the environment
  std::string workingFolder;             // empty: the test's own
  int timeoutSeconds = 120;              // then the program is killed
};

struct ProgramResult {
  std::string out;
  std::string err;
  int exitStatus = -1;  // the low 8 bits the platform keeps; -1 when killed by a signal
  bool timedOut = false;
};

// Runs the program with standard input from /dev/null, collecting both
// output streams. Fails the calling test when the program cannot be started.
ProgramResult RunProgram(const ProgramRun& run);

// Runs any command the same way (used for the path converter).
ProgramResult RunCommand(const std::vector<std::string>& command, const ProgramRun& run);

// The part of a run's standard output that a test compares: without the
// banner, the spinner, the scan-time line and the closing key prompt.
std::string ComparableLog(const std::string& out);
