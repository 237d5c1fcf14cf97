#include "desktop/explorer_folder_menu_win32.h"

#include "desktop/explorer_command.h"
#include "platform/text.h"
#include "platform/win32/short_path.h"

namespace {

const char kSettingKey[] = "Software\\Sonaudit\\FolderMenu";
const char kSettingsKey[] = "Software\\Sonaudit";
const char kRefused[] = "off";

}  // namespace

// Per user: the shell merges these classes into HKEY_CLASSES_ROOT, and a
// program without administrator rights may write them. A write below
// HKEY_CLASSES_ROOT itself lands in the machine's half and is refused to such
// a program, which since Vista is almost every program.
ExplorerFolderMenu::ExplorerFolderMenu()
    : command("Software\\Classes\\Folder\\shell\\Sonaudit\\command"), verb("Software\\Classes\\Folder\\shell\\Sonaudit") {}

bool ExplorerFolderMenu::CommandFor(const char* programPath, std::string* text) {
  // From "...\dl%201.1\sonaudit.exe" the shell would put its second
  // argument in place of "%2" and run nothing.
  std::string path = programPath;
  if (path.find('%') != std::string::npos && (!ShortPathOf(programPath, &path) || path.find('%') != std::string::npos))
    return false;
  *text = ExplorerCommand(path);
  return true;
}

std::string ExplorerFolderMenu::RefusalReason() const {
  return "the program's folder has a '%' in its path, which Explorer's menu can't run";
}

bool ExplorerFolderMenu::SameCommand(const std::string& stored, const std::string& text) const {
  return stored == text || NameCaseFolded(stored.c_str()) == NameCaseFolded(text.c_str());
}

bool ExplorerFolderMenu::IsOwnCommand(const std::string& stored) const { return IsExplorerCommand(stored); }

bool ExplorerFolderMenu::RemoveCommand() {
  if (!command.Remove()) return false;
  // The entry without its command would stand in the menu and run nothing.
  verb.Remove();
  return true;
}

bool ExplorerFolderMenu::MenuRefused() {
  RegistryKey setting(kSettingKey);
  std::string value;
  return setting.OpenExisting() && setting.ReadDefault(&value) && value == kRefused;
}

bool ExplorerFolderMenu::RecordMenuRefused(bool refused) {
  RegistryKey setting(kSettingKey);
  if (refused) return setting.Open() && setting.WriteDefault(kRefused);
  // Without the key no wish was recorded; a key that cannot be opened may
  // hold one.
  if (!setting.OpenExisting()) return setting.Missing();
  // The wish alone goes: whatever else someone keeps in these keys (a
  // value, a key below) stays, and the keys only go once they are empty.
  std::string value;
  if (setting.ReadDefault(&value) && value == kRefused && !setting.RemoveDefault()) return false;
  setting.RemoveWhenEmpty();
  RegistryKey settings(kSettingsKey);
  settings.RemoveWhenEmpty();
  return true;
}

std::string ExplorerFolderMenu::SettingPlace() const { return std::string("HKEY_CURRENT_USER\\") + kSettingKey; }

MenuStore& SystemMenuStore() {
  static ExplorerFolderMenu menu;
  return menu;
}
