/*
 * Turns the program's arguments into one CommandLine and builds the help and version texts.
 * ParseCommandLine walks the arguments once, looks each up in a table of options and calls the
 * matching row's action, which writes its setting into the line or hands back the words of a
 * refusal. What is no option and does not look like one becomes a path. Requests and refusals do
 * not stop the walk: they are ranked, and the highest is left in the line for the caller.
 */
#include "run/command_line.h"

#include <cstring>

#include "check/job_count.h"
#include "log/shown_text.h"
#include "platform/arguments.h"
#include "support/duration_setting.h"

namespace {

using Request = CommandLine::Request;

// What an option does to the line; false when its value is refused, with
// the refusal's words.
using OptionAction = bool (*)(const char* value, CommandLine* line, std::string* refusal);

// A request outranks the line's when it is higher: help the version, a
// refusal everything.
void Ask(Request request, CommandLine* line) {
  // The enumerators' numbers are the ranking, so their order in Request matters: with Help above
  // Version, --help --version and the reverse both end as Help. A new enumerator's place decides
  // what it overrides.
  if (static_cast<int>(request) > static_cast<int>(line->request)) line->request = request;
}

// Ask returns nothing; the comma makes these actions answer true, so none of them refuses.
bool AskHelp(const char*, CommandLine* line, std::string*) { return Ask(Request::Help, line), true; }
bool AskVersion(const char*, CommandLine* line, std::string*) { return Ask(Request::Version, line), true; }
bool AskRemoveMenu(const char*, CommandLine* line, std::string*) { return Ask(Request::RemoveMenu, line), true; }
bool AskAddMenu(const char*, CommandLine* line, std::string*) { return Ask(Request::AddMenu, line), true; }
bool TakeFromMenu(const char*, CommandLine* line, std::string*) { return line->fromMenu = true; }
bool TakeJson(const char*, CommandLine* line, std::string*) { return line->json = true; }
bool TakeQuiet(const char*, CommandLine* line, std::string*) { return line->quiet = true; }
bool TakeQuick(const char*, CommandLine* line, std::string*) { return line->quick = true; }

bool TakeJobs(const char* value, CommandLine* line, std::string* refusal) {
  // A missing value and a text that JobsOfSetting answers with 0 both end as 0; the refusal below
  // tells them apart by the null pointer.
  const int jobs = value != nullptr ? JobsOfSetting(value) : 0;
  if (jobs != 0) return line->jobs = jobs, true;
  *refusal = value == nullptr
                      ? "sonaudit: --jobs needs a number (sonaudit --help)\n"
                      : "sonaudit: --jobs takes a positive whole number, not '" + ShownText(value) + "'\n";
  return false;
}

bool TakeHistory(const char* file, CommandLine* line, std::string* refusal) {
  // Set before file is looked at, since a bare --history is enough. historyFile then keeps what it
  // held, so an earlier --history=a.db still stands after a later --history.
  line->history = true;
  if (file == nullptr) return true;
  // An option ending in '=' arrives as a pointer to an empty text, not as null, which keeps it
  // distinct from the bare option.
  if (*file == '\0') return *refusal = "sonaudit: --history= needs a file name (sonaudit --help)\n", false;
  line->historyFile = file;
  return true;
}

// A duration's refusal: what it should look like, and what was given.
std::string DurationRefusal(const char* option, const char* examples, const char* value) {
  return std::string("sonaudit: ") + option + " takes a duration such as " + examples +
         (value == nullptr ? std::string(" (sonaudit --help)\n") : ", not '" + ShownText(value) + "'\n");
}

bool TakeMaxDuration(const char* value, CommandLine* line, std::string* refusal) {
  if (value != nullptr && ParseDurationSetting(value, &line->maxDurationSeconds)) return true;
  *refusal = DurationRefusal("--max-duration", "90s, 45m, 2h or 1h30m", value);
  return false;
}

bool TakeOlderThan(const char* value, CommandLine* line, std::string* refusal) {
  if (value != nullptr && ParseDurationSetting(value, &line->olderThanSeconds)) {
    // Kept only once the text has parsed, so a refused value never becomes olderThan.
    line->olderThan = value;
    return true;
  }
  *refusal = DurationRefusal("--older-than", "30d, 12h or 1d12h", value);
  return false;
}

// Every option the program knows: its long name, its short one (or none),
// whether it takes a value (`--name VALUE`, `-n VALUE`, `--name=VALUE`) or
// may take one after '=' only (`--history`, `--history=FILE`: the argument
// after the option alone is a path), and what it does.
struct KnownOption {
  const char* name;
  const char* shortName;
  bool takesValue;
  OptionAction action;
  // False unless a row says otherwise. A row that sets it keeps takesValue false, or the parser
  // would swallow the argument after a bare option.
  bool valueAfterEqualsOnly = false;
};

// OptionOf takes the first row that matches. The help in UsageText is written separately, so a new
// row does not appear there by itself; --from-menu is not listed in it.
constexpr KnownOption kOptions[] = {
    {"--help", "-h", false, AskHelp},
    {"--version", nullptr, false, AskVersion},
    {"--remove-menu", nullptr, false, AskRemoveMenu},
    {"--add-menu", nullptr, false, AskAddMenu},
    {"--json", nullptr, false, TakeJson},
    {"--quiet", "-q", false, TakeQuiet},
    {"--jobs", "-j", true, TakeJobs},
    {"--history", nullptr, false, TakeHistory, true},
    {"--max-duration", nullptr, true, TakeMaxDuration},
    {"--older-than", nullptr, true, TakeOlderThan},
    {"--quick", nullptr, false, TakeQuick},
    // Marks the run as the folder menu's, its paths as URIs.
    {"--from-menu", nullptr, false, TakeFromMenu},
};

// The option an argument names, and where its value is given after '='
// (nullptr without one); nullptr when it names none.
const KnownOption* OptionOf(const char* argument, const char** attached) {
  *attached = nullptr;
  for (const KnownOption& option : kOptions) {
    // Whole names only: a shortened --hist or a joined -j4 matches no row and is refused as
    // unknown.
    if (strcmp(argument, option.name) == 0 || (option.shortName != nullptr && strcmp(argument, option.shortName) == 0))
      return &option;
    const size_t length = strlen(option.name);
    // For --jobs=4 the first 6 characters match, argument[6] is '=', and attached points at the 4
    // inside the argument itself. --jobsize=4 fails at argument[6], and --quiet=1 is unknown
    // because --quiet takes no value.
    if ((option.takesValue || option.valueAfterEqualsOnly) && strncmp(argument, option.name, length) == 0 &&
        argument[length] == '=') {
      *attached = argument + length + 1;
      return &option;
    }
  }
  return nullptr;
}

void Refuse(const std::string& refusal, CommandLine* line) {
  // The first refusal's words are kept, so the message is about the leftmost mistake.
  if (line->refusal.empty()) line->refusal = refusal;
  Ask(Request::Refused, line);
}

}  // namespace

// An option anywhere before `--` is taken, as GNU tools take them. A lone
// "-" begins with '-' and names no file here: it is refused too.
CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // Checked ahead of everything else, so after the first -- even --help or a second -- is a
    // path.
    if (optionsEnded) {
      line.paths.push_back(argument);
      continue;
    }
    if (strcmp(argument, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    // Tested before the path rule, because "/?" does not begin with '-' and would be taken as a
    // path, as it is where the constant is false.
    if (kSlashQuestionMarkAsksForHelp && strcmp(argument, "/?") == 0) {
      Ask(Request::Help, &line);
      continue;
    }
    const char* value = nullptr;
    const KnownOption* option = OptionOf(argument, &value);
    if (option == nullptr) {
      // An empty argument has no '-' either and goes to the paths as it stands.
      if (argument[0] == '-')
        Refuse("sonaudit: unknown option '" + ShownText(argument) + "' (sonaudit --help lists them)\n", &line);
      else
        line.paths.push_back(argument);
      continue;
    }
    // A value of its own follows the option: never taken as a path.
    if (option->takesValue && value == nullptr && i + 1 < argc) value = argv[++i];
    // A value taken from the next argument has moved i past it: in --jobs --json the text --json
    // is the value, and JSON output is not turned on. With --jobs as the last argument, value
    // stays null and TakeJobs refuses it.
    std::string refusal;
    if (!option->action(value, &line, &refusal)) Refuse(refusal, &line);
  }
  return line;
}

std::string UsageText(int abortStatus) {
  std::string text =
      "Usage: sonaudit [--json] [--quiet] [--jobs N] [--history[=FILE]]\n"
      "                [--max-duration=DURATION] [--older-than=DURATION] [--quick]\n"
      "                [--] [PATH...]\n"
      "       sonaudit --help | -h | --version\n"
      "       sonaudit --remove-menu | --add-menu\n"
      "\n"
      "Checks every WavPack file (.wv) at or below each PATH (a file, a folder or\n"
      "a whole drive; the current folder when none is given), all in one run:\n"
      "decodes each one completely and compares its length, its blocks' checksums\n"
      "and its stored MD5 sum with the audio. A file reached by two paths is\n"
      "checked once. `--` ends the options: every argument after it is a path.\n"
      "\n"
      "Options:\n"
      "  --json        the result as JSON Lines on standard output (UTF-8, one\n"
      "                object a line: start, file, folder, path, skipped,\n"
      "                summary; version 1) and nothing else there\n"
      "  -q, --quiet   only what went wrong and the end: bad files with their\n"
      "                reasons, folders not read, invalid paths, the summary\n"
      "  -j, --jobs N  how many files are checked at once (over SONAUDIT_JOBS)\n"
      "  --history[=FILE]  keep a history of checks (a SQLite file; by default\n";
  // Stands between two finished lines, so the platform's text has to bring its own indent and line
  // break.
  text += PlatformUsage::kHistoryPlace;
  text +=
      "                each verdict is recorded, and a bad file's reasons say\n"
      "                whether it is newly damaged, changed, or already bad\n"
      "  --max-duration=DURATION  start no file after DURATION (90s, 45m, 2h,\n"
      "                1h30m); with --history the files never checked come\n"
      "                first, then those checked longest ago\n"
      "  --older-than=DURATION  with --history: pass over the files that checked\n"
      "                out within DURATION (30d, 12h) and were not changed\n"
      "                since; bad files are always checked again\n"
      "  --quick       check the files whose blocks carry checksums (WavPack 5\n"
      "                and later) by those, at the disk's pace, none decoded:\n"
      "                they are as the encoder wrote them ('OK (quick)'); the\n"
      "                MD5 sum of the audio is compared only by a full check.\n"
      "                Other files are decoded as without it\n";
  if (kProgramExpandsWildcards) text += "* and ? in a path's last part match any names there.\n";
  text +=
      "\n"
      "Failing files, unreadable folders and paths that do not exist are listed\n"
      "in BadFiles.txt in PATH when PATH is the one folder given; otherwise (a\n"
      "single file, several paths), or when that folder cannot be written, in\n"
      "TEMP_BadFiles.txt in ";
  // Falls inside a sentence whose full stop and line break come with the next literal, so the
  // platform's text needs neither.
  text += PlatformUsage::kTemporaryFolder;
  text +=
      ".\nA clean run removes an earlier report.\n"
      "\n"
      "A run started at a terminal or console adds 'Sonaudit' to the folder menu\n"
      "(Explorer's, or the installed file managers'); --remove-menu takes it\n"
      "away until --add-menu.\n"
      "\n"
      "Exit status:\n"
      "  0    every file found was checked and is intact, every folder was read\n"
      "  1    bad files, folders that could not be read, or paths that do not exist\n"
      "  2    nothing was checked: no .wv file found, a system folder, or an\n"
      "       unknown option or a value refused\n";
  // Padded to the seven columns of the entries above: a status of 3 becomes two spaces, the digit
  // and four spaces, which lines its text up with those of 0, 1 and 2.
  std::string abort = "  " + std::to_string(abortStatus);
  abort.resize(7, ' ');
  text += abort +
          "aborted: no path given exists, the report could not be created\n"
          "       or written, or the history could not be used or written\n"
          "\n"
          "Environment:\n"
          "  SONAUDIT_JOBS    how many files are checked at once unless --jobs says\n"
          "                   (by default one per processor the program may use; 1\n"
          "                   for a single disk)\n";
  text += PlatformUsage::kEnvironment;
  text += "\n";
  text += PlatformUsage::kManual;
  return text;
}

const char* ProgramVersion() { return SONAUDIT_VERSION; }

std::string VersionText(const char* libraryVersion) {
  // libraryVersion must not be null, as it is appended to a std::string. The text ends with its
  // own line break.
  return std::string("sonaudit ") + ProgramVersion() + "\nWavPack library " + libraryVersion + "\n";
}
