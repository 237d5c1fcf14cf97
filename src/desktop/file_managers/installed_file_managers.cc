#include "desktop/file_managers/installed_file_managers.h"

#include "desktop/file_managers/file_manager_action_entry.h"
#include "desktop/file_managers/nemo_action_entry.h"
#include "desktop/file_managers/script_menu_entry.h"
#include "desktop/file_managers/thunar_action_entry.h"
#include "platform/posix/xdg_folders.h"

std::vector<MenuEntry*> InstalledFileManagerEntries() {
  // Each named the way its desktop names it, with the way to the entry.
  static ScriptMenuEntry nautilus(FileManagerEntry::Base::Data, "nautilus/scripts", "NAUTILUS",
                                  "Files (Nautilus): right-click a folder -> Scripts -> Sonaudit");
  static ScriptMenuEntry caja(FileManagerEntry::Base::Config, "caja/scripts", "CAJA",
                              "Caja: right-click a folder -> Scripts -> Sonaudit");
  static NemoActionEntry nemo("Nemo: right-click a folder -> Sonaudit");
  // Thunar (often running in the background of an Xfce session) and
  // PCManFM-Qt read their actions when they start; a running Thunar would
  // even drop the new one when its Custom Actions dialog is saved.
  static ThunarActionEntry thunar(
      "Thunar: right-click a folder -> Sonaudit\n"
      "      (if Thunar is running, just quit it with 'thunar -q' to see it)");
  static FileManagerActionEntry pcmanfmQt(
      "PCManFM-Qt: right-click a folder -> Sonaudit\n"
      "      (if PCManFM-Qt is open, just close it and start it again to see it)");
  const struct {
    const char* program;
    MenuEntry* entry;
  } fileManagers[] = {
      {"nautilus", &nautilus}, {"caja", &caja}, {"nemo", &nemo}, {"thunar", &thunar}, {"pcmanfm-qt", &pcmanfmQt},
  };
  std::vector<MenuEntry*> installed;
  for (const auto& fileManager : fileManagers) {
    if (IsOnSearchPath(fileManager.program)) installed.push_back(fileManager.entry);
  }
  return installed;
}
