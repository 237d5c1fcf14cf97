#include "desktop/file_managers/file_manager_entries.h"

#include "desktop/file_managers/file_manager_action_entry.h"
#include "desktop/file_managers/nemo_action_entry.h"
#include "desktop/file_managers/script_menu_entry.h"
#include "desktop/file_managers/thunar_action_entry.h"

std::vector<MenuEntry*> FileManagerEntries() {
  // Each named the way its desktop names it, with the way to the entry.
  static ScriptMenuEntry nautilus({"nautilus", "Files (Nautilus)", FileManagerEntry::Base::Data, "nautilus/scripts",
                                   nullptr, 0, "Files (Nautilus): right-click a folder -> Scripts -> Sonaudit", nullptr},
                                  "NAUTILUS");
  static ScriptMenuEntry caja({"caja", "Caja", FileManagerEntry::Base::Config, "caja/scripts", nullptr, 0,
                               "Caja: right-click a folder -> Scripts -> Sonaudit", nullptr},
                              "CAJA");
  // With caja-actions Caja offers the package's file-manager action, and the
  // script would be a second item under Scripts.
  static const SystemEntry cajaActions("file-manager/actions", FileManagerActionEntry::kFileName,
                                       FileManagerActionEntry::kOwnLine, "caja-actions-run");
  caja.ServedBy(&cajaActions, FileManagerActionEntry::kSystemEntryStays);
  static NemoActionEntry nemo("nemo", "Nemo", "Nemo: right-click a folder -> Sonaudit");
  // Thunar (often running in the background of an Xfce session) and
  // PCManFM-Qt read their actions when they start; a running Thunar would
  // even drop the new one when its Custom Actions dialog is saved.
  static ThunarActionEntry thunar("thunar", "Thunar",
                                  "Thunar: right-click a folder -> Sonaudit\n"
                                  "      (if Thunar is running, just quit it with 'thunar -q' to see it)");
  static FileManagerActionEntry pcmanfmQt(
      "pcmanfm-qt", "PCManFM-Qt",
      "PCManFM-Qt: right-click a folder -> Sonaudit\n"
      "      (if PCManFM-Qt is open, just close it and start it again to see it)");
  return {&nautilus, &caja, &nemo, &thunar, &pcmanfmQt};
}
