#include "run/command_line.h"

#include <cstring>

#include "platform/arguments.h"

namespace {

bool AsksForHelp(const char* argument) {
  return strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0 ||
         (kSlashQuestionMarkAsksForHelp && strcmp(argument, "/?") == 0);
}

}  // namespace

// An option anywhere before `--` is taken, as GNU tools take them; help wins
// over the version, and both over the folder menu's requests, of which the
// last given holds.
CommandLine ParseCommandLine(int argc, char** argv) {
  using Request = CommandLine::Request;
  CommandLine line;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    const bool menuRequest = line.request == Request::Check || line.request == Request::RemoveMenu ||
                             line.request == Request::AddMenu;
    if (!optionsEnded && strcmp(argument, "--") == 0) {
      optionsEnded = true;
    } else if (!optionsEnded && AsksForHelp(argument)) {
      line.request = Request::Help;
    } else if (!optionsEnded && strcmp(argument, "--version") == 0) {
      if (menuRequest) line.request = Request::Version;
    } else if (!optionsEnded && strcmp(argument, "--remove-menu") == 0) {
      if (menuRequest) line.request = Request::RemoveMenu;
    } else if (!optionsEnded && strcmp(argument, "--add-menu") == 0) {
      if (menuRequest) line.request = Request::AddMenu;
    } else if (!optionsEnded && strcmp(argument, "--from-menu") == 0) {
      line.fromMenu = true;
    } else {
      line.paths.push_back(argument);
    }
  }
  return line;
}

std::string UsageText() {
  std::string text =
      "Usage: sonaudit [--] [PATH]\n"
      "       sonaudit --help | -h | --version\n"
      "       sonaudit --remove-menu | --add-menu\n"
      "\n"
      "Checks every WavPack file (.wv) at or below PATH (a file, a folder or a\n"
      "whole drive; the current folder when none is given): decodes each one\n"
      "completely and compares its length, its blocks' checksums and its stored\n"
      "MD5 sum with the audio. Only the first path is checked. `--` ends the\n"
      "options: every argument after it is a path.\n"
      "\n"
      "Failing files and unreadable folders are listed in BadFiles.txt in PATH's\n"
      "folder; for a single file, or a folder that cannot be written, in\n"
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
      "  1    bad files, or folders that could not be read (see the report)\n"
      "  2    nothing was checked: no .wv file found, or a system folder\n"
      "  911  aborted: the path does not exist, or the report could not be\n"
      "       created or written (shells on Linux show 143)\n"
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
