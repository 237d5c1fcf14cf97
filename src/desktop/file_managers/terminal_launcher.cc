/*
 * Holds the script that finds a terminal and runs a program in it, and quotes its command line for
 * an Exec key or a shell.
 */
#include "desktop/file_managers/terminal_launcher.h"

#include "desktop/file_managers/menu_quoting.h"

// A failed search clears t, so the empty case runs the program without a terminal.
const char kTerminalLauncher[] =
    "for t in x-terminal-emulator gnome-terminal mate-terminal xfce4-terminal konsole xterm; do "
    "command -v \"$t\" >/dev/null 2>&1 && break; t=; done; "
    "case \"$t\" in "
    "gnome-terminal) exec \"$t\" -- \"$@\";; "
    "mate-terminal|xfce4-terminal) exec \"$t\" -x \"$@\";; "
    "\"\") exec \"$@\";; "
    "*) exec \"$t\" -e \"$@\";; "
    "esac";

const char kTerminalLauncherName[] = "sonaudit";

bool LauncherExecArguments(const char* programPath, std::string* exec) {
  std::string script;
  std::string program;
  // A null program path is refused here, before exec is touched.
  if (!DesktopExecArgument(kTerminalLauncher, &script) || !DesktopExecArgument(programPath, &program)) return false;
  *exec = "/bin/sh -c " + script + " " + kTerminalLauncherName + " " + program;
  return true;
}

// Has no such check: programPath must not be null.
std::string LauncherShellWords(const char* programPath) {
  return std::string("/bin/sh -c ") + ShellWord(kTerminalLauncher) + " " + kTerminalLauncherName + " " +
         ShellWord(programPath);
}
