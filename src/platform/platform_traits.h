#pragma once

// What the command line, the banner and the report say differently on each
// platform.
#ifdef _WIN32
// The edition label of the banner.
constexpr char kEditionLabel[] = "Win98";
// "/?" asks for help, as it does of every Windows command.
constexpr bool kSlashQuestionMarkAsksForHelp = true;
// The usage text's lines about the report's fallback folder and the
// settings the program reads.
constexpr char kTemporaryFolderHelp[] = "%TEMP%";
constexpr char kEnvironmentHelp[] =
    "  TEMP             the temporary folder, for the report of a single file\n";
constexpr char kManualHelp[] = "The manual: README.txt beside sonaudit.exe.\n";
// How a line of a text file ends: the report is read with the platform's
// own tools (Notepad here, `while read` on Linux, where a CR would end up in
// every name).
constexpr char kTextLineEnd[] = "\r\n";
#else
constexpr char kEditionLabel[] = "Linux";
constexpr bool kSlashQuestionMarkAsksForHelp = false;
constexpr char kTemporaryFolderHelp[] = "$TMPDIR (else /tmp)";
constexpr char kEnvironmentHelp[] =
    "  TMPDIR           the temporary folder, for the report of a single file\n"
    "  NO_COLOR, TERM   no colours when NO_COLOR is set and not empty, or TERM is dumb\n"
    "  DISPLAY, WAYLAND_DISPLAY  a desktop to open the report on\n"
    "  XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CONFIG_DIRS  where the folder-menu entries go\n";
constexpr char kManualHelp[] = "The manual: man sonaudit.\n";
constexpr char kTextLineEnd[] = "\n";
#endif
