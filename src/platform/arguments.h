#pragma once
#include <string>
#include <vector>

// The command line as UTF-8, the program's name first. On Windows it is read
// from the wide command line (GetCommandLineW), because the argv the runtime
// hands to main has already lost every character the ANSI code page cannot
// hold; elsewhere it is argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Whether "/?" asks a command for help, as it does of every Windows command.
extern const bool kSlashQuestionMarkAsksForHelp;

// Whether the program expands '*' and '?' in a path itself: no Windows shell
// does it for a program; a Linux shell has done it already, and a '*' left
// is a name's own.
extern const bool kProgramExpandsWildcards;
