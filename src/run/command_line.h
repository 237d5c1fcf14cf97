#pragma once
#include <string>
#include <vector>

// What the command line asks for. `--help` (also `-h`, and `/?` on
// Windows), `--version`, `--remove-menu` and `--add-menu` answer and end
// the run; `--from-menu` says that the folder menu started the run, with the
// selection as URIs; `--` ends the options, so that a folder named like one
// can be checked. Every other argument is a path.
struct CommandLine {
  enum class Request { Check, Help, Version, RemoveMenu, AddMenu };
  Request request = Request::Check;
  bool fromMenu = false;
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
