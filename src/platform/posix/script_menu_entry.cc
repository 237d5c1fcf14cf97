#include "platform/posix/script_menu_entry.h"

#include "platform/posix/menu_quoting.h"
#include "platform/posix/terminal_launcher.h"

ScriptMenuEntry::ScriptMenuEntry(Base base, const char* subfolder, const char* placement)
    : FileManagerEntry(base, subfolder, kFileName, 0755, placement) {}

bool ScriptMenuEntry::CommandFor(const char* programPath, std::string* command) {
  if (programPath == nullptr || programPath[0] != '/') return false;
  // Nothing selected: the folder shown. A relative name is made absolute, so
  // that no folder name is taken for anything but a folder.
  *command = std::string(
                 "#!/bin/sh\n"
                 "# Sonaudit's folder command, kept up to date by the program at every start.\n"
                 "program=") +
             ShellWord(programPath) +
             "\n"
             "[ \"$#\" -gt 0 ] || set -- \"$PWD\"\n"
             "for folder in \"$@\"; do\n"
             "  case $folder in /*) ;; *) folder=$PWD/$folder ;; esac\n"
             "  [ -d \"$folder\" ] || continue\n"
             "  /bin/sh -c '" +
             kTerminalLauncher + "' " + kTerminalLauncherName +
             " \"$program\" \"$folder\" &\n"
             "done\n"
             "wait\n";
  return true;
}
