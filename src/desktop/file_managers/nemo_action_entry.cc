/*
 * Builds the text of Nemo's action for a program path and tells, through Refuse, why a path can't
 * be used; FileManagerEntry handles the file itself.
 */
#include "desktop/file_managers/nemo_action_entry.h"

#include <cstring>

#include "desktop/file_managers/terminal_launcher.h"

namespace {

// Must stay a whole line of the text CommandFor writes, since both the user's file and the
// package's are recognised by it.
const char kOwnLine[] = "\nName=Sonaudit\n";
// Nemo shows every action of every data folder: a user's copy beside the
// package's would be a second item.
const SystemEntry kSystemAction("nemo/actions", NemoActionEntry::kFileName, kOwnLine);

}  // namespace

NemoActionEntry::NemoActionEntry(const char* program, const char* name, const char* placement)
    : FileManagerEntry({program, name, Base::Data, "nemo/actions", kFileName, 0644, placement, kOwnLine}) {
  ServedBy(&kSystemAction, "to hide it: Nemo's Edit -> Plugins, untick 'Sonaudit' under Actions");
}

bool NemoActionEntry::CommandFor(const char* programPath, std::string* command) {
  if (programPath != nullptr && std::strchr(programPath, '%') != nullptr) {
    Refuse("Nemo can't run a program whose path holds a '%'");
    return false;
  }
  // Resets the reason, because an earlier call on this same entry may have left the one about '%'.
  // The failures below then report the right cause.
  Refuse(kNotPlainTextReason);
  std::string exec;
  if (programPath == nullptr || programPath[0] != '/' || !LauncherExecArguments(programPath, &exec)) return false;
  *command =
      "[Nemo Action]\n"
      "Active=true\n"
      "Name=Sonaudit\n"
      "Comment=Check the WavPack files of this folder\n"
      "Exec=" +
      exec +
      " --from-menu %U\n"
      "Icon-Name=audio-x-generic\n"
      "Selection=notnone\n"
      "Extensions=dir;\n"
      "Quote=single\n";
  return true;
}
