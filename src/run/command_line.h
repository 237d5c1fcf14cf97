#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the command line asks for. The options are those of the table in
// command_line.cc (`--help`, `-h`, `--version`, `--remove-menu`,
// `--add-menu`, `--json`, `--quiet`, `-q`, `--jobs N`, `-j N`, `--jobs=N`,
// `--history`, `--history=FILE`, `--max-duration=DURATION`,
// `--older-than=DURATION`, `--quick`, `--from-menu`; `/?` on Windows too); `--` ends them, so that a folder
// named like one can be checked. Before it, an argument that begins with '-'
// and is no option is refused: a mistyped option is never taken for a path,
// and neither is an option's value that is none. Every other argument is a
// path; after `--from-menu` (the folder menu's entries' own) the paths are
// the selection's URIs.
struct CommandLine {
  // In rising rank: of several, a command line asks for the highest (of the
  // folder menu's two, the removal).
  enum class Request { Check, AddMenu, RemoveMenu, Version, Help, Refused };
  Request request = Request::Check;
  bool fromMenu = false;
  bool json = false;   // the result as JSON Lines on standard output, and nothing else there
  bool quiet = false;  // only what went wrong and the end
  bool quick = false;  // files whose blocks carry checksums checked by those, none decoded
  int jobs = 0;        // files checked at once; 0 when the line does not say
  bool history = false;     // each verdict recorded in, and judged against, a history of checks
  std::string historyFile;  // where it is, as given; empty: the default place
  uint64_t maxDurationSeconds = 0;  // no file is started after this long; 0: no limit
  uint64_t olderThanSeconds = 0;    // files that passed more recently are passed over; 0: none
  std::string olderThan;            // as given, for the line that counts them
  std::vector<std::string> paths;  // in the order given, every one checked
  std::string refusal;             // the first refusal's words, when Refused
};

// argv[0] is the program's name and is not read.
CommandLine ParseCommandLine(int argc, char** argv);

// The text `--help` prints: synopsis, what a run does, the report, the exit
// statuses (abortStatus that of an aborted run), the environment and where
// the manual is.
std::string UsageText(int abortStatus);

// The program's version, as `--version` and a JSON run's start name it.
const char* ProgramVersion();

// The text `--version` prints, naming the WavPack library's version.
std::string VersionText(const char* libraryVersion);

// The usage text's lines that differ per platform (command_line_posix.cc,
// command_line_win32.cc): where the report of a single file goes, the
// settings the program reads from the environment, and where the manual is.
struct PlatformUsage {
  static const char kTemporaryFolder[];
  static const char kEnvironment[];
  static const char kManual[];
  static const char kHistoryPlace[];  // the history's default place, as a line of the options
};
