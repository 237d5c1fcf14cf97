/*
 * Supplies the text of the desktop action and leaves opening, reading, writing and removing the
 * file to FileManagerEntry.
 */
#include "desktop/file_managers/file_manager_action_entry.h"

#include "desktop/file_managers/terminal_launcher.h"

// The line breaks on both sides make this match a whole line only: "Name=Sonaudit 2" is not ours.
// The text built in CommandFor must keep holding it, or our own file would no longer be
// recognised.
const char FileManagerActionEntry::kOwnLine[] = "\nName=Sonaudit\n";
const char FileManagerActionEntry::kSystemEntryStays[] =
    "it can't be hidden for one user: the package's action hides a user's own";

namespace {

// The package's action hides a user's file of the same name.
const SystemEntry kSystemAction("file-manager/actions", FileManagerActionEntry::kFileName,
                                FileManagerActionEntry::kOwnLine);

}  // namespace

FileManagerActionEntry::FileManagerActionEntry(const char* program, const char* name, const char* placement)
    : FileManagerEntry({program, name, Base::Data, "file-manager/actions", kFileName, 0644, placement, kOwnLine}) {
  // Only the pointer is kept, which is fine for an object that lives at file scope.
  ServedBy(&kSystemAction, kSystemEntryStays);
}

bool FileManagerActionEntry::CommandFor(const char* programPath, std::string* command) {
  std::string exec;
  if (programPath == nullptr || programPath[0] != '/' || !LauncherExecArguments(programPath, &exec)) return false;
  *command =
      "[Desktop Entry]\n"
      "Type=Action\n"
      "Name=Sonaudit\n"
      "Tooltip=Check the WavPack files of this folder\n"
      "Icon=audio-x-generic\n"
      "Profiles=folder;\n"
      "\n"
      "[X-Action-Profile folder]\n"
      "Name=Sonaudit\n"
      "MimeTypes=inode/directory;\n"
      "Exec=" +
      exec + " --from-menu %U\n";  // every item selected, as URIs, to one run
  return true;
}
