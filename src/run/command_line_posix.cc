/*
 * Supplies the usage text's POSIX wording as constants; the variables named in it are printed
 * literally, not looked up here.
 */
#include "run/command_line.h"

const char PlatformUsage::kTemporaryFolder[] = "$TMPDIR (else /tmp)";
const char PlatformUsage::kEnvironment[] =
    "  XDG_STATE_HOME   where the history of checks is kept by default\n"
    "  TMPDIR           the temporary folder: the report of a file or of several paths\n"
    "  NO_COLOR, TERM   no colours when NO_COLOR is set and not empty, or TERM is dumb\n"
    "  DISPLAY, WAYLAND_DISPLAY  a desktop to open the report on\n"
    "  XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CONFIG_DIRS  where the folder-menu entries go\n";
const char PlatformUsage::kManual[] = "The manual: man sonaudit.\n";
// Continues an option's description: the parenthesis closed at the end has to be opened by the
// text printed before it.
const char PlatformUsage::kHistoryPlace[] =
    "                $XDG_STATE_HOME/sonaudit/history.sqlite, else\n"
    "                ~/.local/state/sonaudit/history.sqlite):\n";
