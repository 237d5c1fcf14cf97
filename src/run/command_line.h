#pragma once
#include <string>
#include <vector>

// What the command line asks for. `--help` (also `-h`, and `/?` on
// Windows) and `--version` are the only options; `--` ends them, so that a
// folder named like one can be checked. Every other argument is a path.
struct CommandLine {
  enum class Request { Check, Help, Version };
  Request request = Request::Check;
  std::vector<std::string> paths;  // in the order given; only the first is checked
};

// argv[0] is the program's name and is not read.
CommandLine ParseCommandLine(int argc, char** argv);

// The text `--help` prints: synopsis, what a run does, the report, the exit
// statuses, the environment and where the manual is.
std::string UsageText();

// The text `--version` prints, naming the WavPack library's version.
std::string VersionText(const char* libraryVersion);

// The usage text's lines that differ per platform (command_line_posix.cc,
// command_line_win32.cc): where the report of a single file goes, the
// settings the program reads from the environment, and where the manual is.
struct PlatformUsage {
  static const char kTemporaryFolder[];
  static const char kEnvironment[];
  static const char kManual[];
};
