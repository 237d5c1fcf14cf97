#pragma once

// What the command line and the banner say differently on each platform.
#ifdef _WIN32
// The edition label of the banner.
constexpr char kEditionLabel[] = "Win98";
// "/?" asks for help, as it does of every Windows command.
constexpr bool kSlashQuestionMarkAsksForHelp = true;
// The usage text's lines about the report's fallback folder and the
// settings the program reads.
constexpr char kTemporaryFolderHelp[] = "%TEMP%";
constexpr char kEnvironmentHelp[] =
    "  TEMP             the temporary folder: the report of a file or of several paths\n";
constexpr char kManualHelp[] = "The manual: README.txt beside sonaudit.exe.\n";
// The exit status of an aborted run: 911, which a Windows status holds whole.
constexpr int kAbortExitStatus = 911;
// Whether the program expands '*' and '?' in a path itself: no Windows
// shell does it for a program.
constexpr bool kExpandsWildcards = true;
#else
constexpr char kEditionLabel[] = "Linux";
constexpr bool kSlashQuestionMarkAsksForHelp = false;
constexpr char kTemporaryFolderHelp[] = "$TMPDIR (else /tmp)";
constexpr char kEnvironmentHelp[] =
    "  TMPDIR           the temporary folder: the report of a file or of several paths\n"
    "  NO_COLOR, TERM   no colours when NO_COLOR is set and not empty, or TERM is dumb\n"
    "  DISPLAY, WAYLAND_DISPLAY  a desktop to open the report on\n"
    "  XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CONFIG_DIRS  where the folder-menu entries go\n";
constexpr char kManualHelp[] = "The manual: man sonaudit.\n";
// 3, not 911: a shell keeps a status's low 8 bits, and 911 would read as 143,
// the status of a process killed by SIGTERM.
constexpr int kAbortExitStatus = 3;
// The shell has expanded them already; '*' and '?' left are in the names.
constexpr bool kExpandsWildcards = false;
#endif
