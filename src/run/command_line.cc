#include "run/command_line.h"

#include <cstring>

#include "log/shown_text.h"
#include "platform/arguments.h"
#include "support/duration_setting.h"

namespace {

using Request = CommandLine::Request;

// What an option with a value does to the line; false when the value is
// refused, with the refusal's words in *refusal.
using TakeValue = bool (*)(const char* value, CommandLine* line, std::string* refusal);

bool TakeHistory(const char* file, CommandLine* line, std::string* refusal) {
  line->history = true;
  if (file == nullptr) return true;
  if (*file == '\0') return *refusal = "sonaudit: --history= needs a file name (sonaudit --help)\n", false;
  line->historyFile = file;
  return true;
}

bool TakeMaxDuration(const char* value, CommandLine* line, std::string* refusal) {
  if (value != nullptr && ParseDurationSetting(value, &line->maxDurationSeconds)) return true;
  *refusal = "sonaudit: --max-duration takes a duration such as 90s, 45m, 2h or 1h30m";
  *refusal += value == nullptr ? std::string(" (sonaudit --help)\n") : ", not '" + ShownText(value) + "'\n";
  return false;
}

bool TakeOlderThan(const char* value, CommandLine* line, std::string* refusal) {
  if (value != nullptr && ParseDurationSetting(value, &line->olderThanSeconds)) {
    line->olderThan = value;
    return true;
  }
  *refusal = "sonaudit: --older-than takes a duration such as 30d, 12h or 1d12h";
  *refusal += value == nullptr ? std::string(" (sonaudit --help)\n") : ", not '" + ShownText(value) + "'\n";
  return false;
}

// Every option the program knows, and what it asks for. One with a value
// takes it after '=' (`--history=FILE`, `--max-duration=2h`); the option
// alone hands its taker no value (nullptr), which it takes or refuses.
struct KnownOption {
  const char* name;
  Request request;
  TakeValue take;  // nullptr: no value, the request alone
};

constexpr KnownOption kOptions[] = {
    {"--help", Request::Help, nullptr},
    {"-h", Request::Help, nullptr},
    {"--version", Request::Version, nullptr},
    {"--remove-menu", Request::RemoveMenu, nullptr},
    {"--add-menu", Request::AddMenu, nullptr},
    {"--history", Request::Check, TakeHistory},
    {"--max-duration", Request::Check, TakeMaxDuration},
    {"--older-than", Request::Check, TakeOlderThan},
};

// Takes the argument when it is an option with a value; whether it was one.
bool TakeSetting(const char* argument, CommandLine* line) {
  for (const KnownOption& option : kOptions) {
    if (option.take == nullptr) continue;
    const size_t length = strlen(option.name);
    if (strncmp(argument, option.name, length) != 0) continue;
    const char* value = nullptr;
    if (argument[length] == '=')
      value = argument + length + 1;
    else if (argument[length] != '\0')
      continue;
    std::string refusal;
    if (!option.take(value, line, &refusal)) {
      if (line->refusal.empty()) line->refusal = refusal;
      line->request = Request::Refused;
    }
    return true;
  }
  return false;
}

// Marks the run as the folder menu's, its paths as URIs; asks for nothing.
const char kFromMenu[] = "--from-menu";

// An option's request; Check when the argument is no option.
Request RequestOf(const char* argument) {
  for (const KnownOption& option : kOptions)
    if (option.take == nullptr && strcmp(argument, option.name) == 0) return option.request;
  if (kSlashQuestionMarkAsksForHelp && strcmp(argument, "/?") == 0) return Request::Help;
  return Request::Check;
}

// A refusal outranks everything, help the version.
bool Outranks(Request a, Request b) { return static_cast<int>(a) > static_cast<int>(b); }

}  // namespace

// An option anywhere before `--` is taken, as GNU tools take them. A lone
// "-" begins with '-' and names no file here: it is refused too.
CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    Request request = optionsEnded ? Request::Check : RequestOf(argument);
    if (!optionsEnded && strcmp(argument, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && TakeSetting(argument, &line)) continue;
    if (!optionsEnded && strcmp(argument, kFromMenu) == 0) {
      line.fromMenu = true;
      continue;
    }
    if (!optionsEnded && request == Request::Check && argument[0] == '-') {
      request = Request::Refused;
      if (line.unknownOption.empty()) line.unknownOption = argument;
    }
    if (request == Request::Check)
      line.paths.push_back(argument);
    else if (Outranks(request, line.request))
      line.request = request;
  }
  return line;
}

std::string RefusalText(const std::string& unknownOption) {
  return "sonaudit: unknown option '" + ShownText(unknownOption.c_str()) + "' (sonaudit --help lists them)\n";
}

std::string UsageText(int abortStatus) {
  std::string text =
      "Usage: sonaudit [--history[=FILE]] [--max-duration=DURATION]\n"
      "                [--older-than=DURATION] [--] [PATH...]\n"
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
      "  --history[=FILE]  keep a history of checks (a SQLite file; by default\n";
  text += PlatformUsage::kHistoryPlace;
  text +=
      "                    each verdict is recorded, and a bad file's reasons say\n"
      "                    whether it is newly damaged, changed, or already bad\n"
      "  --max-duration=DURATION  start no file after DURATION (90s, 45m, 2h,\n"
      "                    1h30m); with --history the files never checked come\n"
      "                    first, then those checked longest ago\n"
      "  --older-than=DURATION  with --history: pass over the files that checked\n"
      "                    out within DURATION (30d, 12h) and were not changed\n"
      "                    since; bad files are always checked again\n";
  if (kProgramExpandsWildcards) text += "* and ? in a path's last part match any names there.\n";
  text +=
      "\n"
      "Failing files, unreadable folders and paths that do not exist are listed\n"
      "in BadFiles.txt in PATH when PATH is the one folder given; otherwise (a\n"
      "single file, several paths), or when that folder cannot be written, in\n"
      "TEMP_BadFiles.txt in ";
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
  std::string abort = "  " + std::to_string(abortStatus);
  abort.resize(7, ' ');
  text += abort +
          "aborted: no path given exists, the report could not be created\n"
          "       or written, or the history could not be used or written\n"
          "\n"
          "Environment:\n"
          "  SONAUDIT_JOBS    how many files are checked at once (by default one per\n"
          "                   processor the program may use; 1 for a single disk)\n";
  text += PlatformUsage::kEnvironment;
  text += "\n";
  text += PlatformUsage::kManual;
  return text;
}

std::string VersionText(const char* libraryVersion) {
  return std::string("sonaudit ") + SONAUDIT_VERSION + "\nWavPack library " + libraryVersion + "\n";
}
