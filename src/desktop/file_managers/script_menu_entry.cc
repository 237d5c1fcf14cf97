/*
 * Writes a shell script that holds the program path, the terminal launcher and the words for
 * unsupported items as single-quoted variables. When run, the script reads the file manager's
 * selection, sorts each URI into local paths or the rest, and opens one terminal for each group
 * that is not empty. The entry must be open before CommandFor is called, because the scripts
 * folder's own path decides whether the script can work.
 */
#include "desktop/file_managers/script_menu_entry.h"

#include "desktop/file_managers/menu_quoting.h"
#include "desktop/file_managers/terminal_launcher.h"

const char ScriptMenuEntry::kElsewhereText[] = " Sonaudit can only check folders and files on this computer, not:";

namespace {

// The script's shell function local_path: sets path to a file:/// URI's
// path, percent-decoded (through printf's %b: each %XX as \0 and three octal
// digits, each backslash doubled, and an x after it that keeps a trailing
// line break from the command substitution); false for any other URI, or
// one that is not well formed.
const char kFunctions[] =
    "local_path() {\n"
    "  case $1 in file:///*) ;; *) return 1 ;; esac\n"
    "  rest=${1#file://}\n"
    "  escaped=\n"
    "  while :; do\n"
    "    case $rest in *[%\\\\]*) ;; *) break ;; esac\n"
    "    head=${rest%%[%\\\\]*}\n"
    "    rest=${rest#\"$head\"}\n"
    "    escaped=$escaped$head\n"
    "    case $rest in\n"
    "      \\\\*)\n"
    "        escaped=$escaped'\\\\'\n"
    "        rest=${rest#?} ;;\n"
    "      %00*) return 1 ;;\n"
    "      %[0-9A-Fa-f][0-9A-Fa-f]*)\n"
    "        hex=${rest#?}\n"
    "        rest=${rest#???}\n"
    "        hex=${hex%\"${hex#??}\"}\n"
    "        escaped=$escaped\\\\0$(printf %03o \"$((0x$hex))\") ;;\n"
    "      *) return 1 ;;\n"
    "    esac\n"
    "  done\n"
    "  path=$(printf '%b' \"$escaped$rest\"; printf x) && path=${path%x}\n"
    "}\n";

}  // namespace

namespace {

FileManagerEntry::Kind ScriptKind(FileManagerEntry::Kind kind) {
  kind.fileName = ScriptMenuEntry::kFileName;
  kind.mode = 0755;
  // Starts with a line break because the text follows the "#!/bin/sh" line; it must stay in step
  // with the second line CommandFor writes.
  kind.ownLine = "\n# Sonaudit's folder command";
  return kind;
}

}  // namespace

ScriptMenuEntry::ScriptMenuEntry(Kind kind, const char* variablePrefix)
    : FileManagerEntry(ScriptKind(kind)), variablePrefix(variablePrefix) {}

bool ScriptMenuEntry::CommandFor(const char* programPath, std::string* command) {
  if (FolderPath().find('%') != std::string::npos) {
    Refuse("its scripts folder's path holds a '%', so it would run nothing");
    return false;
  }
  if (programPath == nullptr || programPath[0] != '/') return false;
  // Begins with the dollar sign, so the script line reads selected=$NAUTILUS_SCRIPT_SELECTED_URIS
  // for the prefix NAUTILUS.
  const std::string prefix = std::string("$") + variablePrefix + "_SCRIPT_";
  *command = std::string(
                 "#!/bin/sh\n"
                 "# Sonaudit's folder command, kept up to date by the program.\n"
                 "# The selection is read from what the file manager sets, never from the\n"
                 "# arguments, in which it has expanded field codes such as %%.\n"
                 "program=") +
             ShellWord(programPath) + "\nlauncher=" + ShellWord(kTerminalLauncher) + "\nelsewhere_text=" +
             ShellWord(kElsewhereText) +
             "\n"
             "newline='\n"
             "'\n" +
             kFunctions +
             "selected=" + prefix + "SELECTED_URIS\n"
             "[ -n \"$selected\" ] || selected=" + prefix + "CURRENT_URI\n"
             "elsewhere=\n"
             "set --\n"
             "while [ -n \"$selected\" ]; do\n"
             "  uri=${selected%%\"$newline\"*}\n"
             "  selected=${selected#\"$uri\"}\n"
             "  selected=${selected#\"$newline\"}\n"
             "  [ -n \"$uri\" ] || continue\n"
             "  if local_path \"$uri\"; then\n"
             "    set -- \"$@\" \"$path\"\n"
             "  else\n"
             "    elsewhere=\"$elsewhere  $uri$newline\"\n"
             "  fi\n"
             "done\n"
             // Every item selected goes to one run: one log, one report.
             "if [ $# -gt 0 ]; then\n"
             "  /bin/sh -c \"$launcher\" " + kTerminalLauncherName + " \"$program\" \"$@\" &\n"
             "fi\n"
             "if [ -n \"$elsewhere\" ]; then\n"
             "  /bin/sh -c \"$launcher\" " + kTerminalLauncherName + " /bin/sh -c "
             "'printf \"%s\\n%s\\n Press Enter to close. \" \"$1\" \"$2\"; read -r answer' " +
             kTerminalLauncherName + " \"$elsewhere_text\" \"$elsewhere\" &\n"
             "fi\n"
             "wait\n";
  return true;
}
