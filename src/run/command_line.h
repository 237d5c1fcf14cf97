#pragma once
#include <string>
#include <vector>

// What the command line asks for. The options are those of the table in
// command_line.cc (`--help`, `-h`, `--version`; `/?` on Windows too); `--`
// ends them, so that a folder named like one can be checked. Before it, an
// argument that begins with '-' and is no option is refused: a mistyped
// option is never taken for a path. Every other argument is a path.
struct CommandLine {
  // In rising rank: of several, a command line asks for the highest.
  enum class Request { Check, Version, Help, Refused };
  Request request = Request::Check;
  std::vector<std::string> paths;  // in the order given, every one checked
  std::string unknownOption;       // the first one, when Refused
};

// What a refused command line says on standard error.
std::string RefusalText(const std::string& unknownOption);

// argv[0] is the program's name and is not read.
CommandLine ParseCommandLine(int argc, char** argv);

// The text `--help` prints: synopsis, what a run does, the report, the exit
// statuses, the environment and where the manual is.
std::string UsageText();

// The text `--version` prints, naming the WavPack library's version.
std::string VersionText(const char* libraryVersion);
