#pragma once
#include <string>

// The one way every folder-menu entry but Dolphin's opens a terminal: a POSIX
// shell script, run as
//   /bin/sh -c <kTerminalLauncher> sonaudit <program> <folder>
// that picks the terminal when the entry runs, on the PATH the file manager
// has then: Debian's terminal alternative (x-terminal-emulator) where it
// exists, else the first of the usual desktops' terminals, each told to run
// the program and the folder as two words of their own, with no shell
// between. Without any terminal the program runs alone.
//
// The script holds no single quote, '%', backslash or line break, so that it
// stands unchanged in single quotes, in a Desktop Entry's Exec key and in a
// command where the file manager expands field codes.
extern const char kTerminalLauncher[];
// The name the script runs under ($0), before the program and the folder.
extern const char kTerminalLauncherName[];

// "/bin/sh -c <script> sonaudit <program>" as the start of an Exec key, by
// the Desktop Entry rules; the file manager's field code for the folder
// follows. False for a path those rules cannot carry (see
// DesktopExecArgument).
bool LauncherExecArguments(const char* programPath, std::string* exec);
// The same as words of a shell command line.
std::string LauncherShellWords(const char* programPath);
