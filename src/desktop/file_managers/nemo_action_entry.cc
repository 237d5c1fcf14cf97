#include "desktop/file_managers/nemo_action_entry.h"

#include <cstring>

#include "desktop/file_managers/terminal_launcher.h"

NemoActionEntry::NemoActionEntry(const char* placement)
    : FileManagerEntry(Base::Data, "nemo/actions", kFileName, 0644, placement) {}

bool NemoActionEntry::CommandFor(const char* programPath, std::string* command) {
  std::string exec;
  if (programPath == nullptr || programPath[0] != '/' || std::strchr(programPath, '%') != nullptr ||
      !LauncherExecArguments(programPath, &exec))
    return false;
  *command =
      "[Nemo Action]\n"
      "Active=true\n"
      "Name=Sonaudit\n"
      "Comment=Check the WavPack files of this folder\n"
      "Exec=" +
      exec +
      " %F\n"
      "Icon-Name=audio-x-generic\n"
      "Selection=notnone\n"
      "Extensions=dir;\n"
      "Quote=single\n";
  return true;
}
