/*
 * Keeps the refusal as a small file: reading looks for it in the plain settings folder, while
 * recording goes through EntriesBaseFolder, which can be empty where reading still finds a file.
 */
#include "desktop/file_managers/folder_menu_setting.h"

#include "desktop/file_managers/file_manager_entry.h"
#include "platform/posix/whole_file.h"
#include "platform/posix/xdg_folders.h"

namespace {

const char kFolder[] = "/sonaudit";
const char kFileName[] = "folder-menu";
const char kRefused[] = "off";
const size_t kLongestFile = 4096;

}  // namespace

std::string FolderMenuSettingPath() {
  const std::string base = UserConfigFolder();
  return (base.empty() ? std::string("$XDG_CONFIG_HOME") : base) + kFolder + "/" + kFileName;
}

bool FolderMenuRefused() {
  std::string text;
  // The path falls back to the literal "$XDG_CONFIG_HOME" for messages, so the folder is checked
  // before anything is read.
  return !UserConfigFolder().empty() && ReadWholeRegularFile(FolderMenuSettingPath(), kLongestFile, &text) &&
         text.compare(0, sizeof kRefused - 1, kRefused) == 0;
}

bool RecordFolderMenuRefused(bool refused) {
  const std::string base = EntriesBaseFolder(FileManagerEntry::Base::Config);
  // Nothing can be written here: refusing fails, and clearing succeeds only when no refusal
  // stands.
  if (base.empty()) return !refused && !FolderMenuRefused();
  WholeFile file(kFileName, 0644, kLongestFile);
  if (refused) return file.Open(base + kFolder) && file.Write(std::string(kRefused) + "\n");
  // No folder: nothing was ever recorded.
  if (!file.OpenExisting(base + kFolder)) return !FolderMenuRefused();
  return file.Remove();
}
