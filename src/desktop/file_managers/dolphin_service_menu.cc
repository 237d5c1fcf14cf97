/*
 * Stores the folder menu as a whole desktop file, while callers see only the text after Exec= in
 * it. WriteCommand wraps that text with FileText and ReadCommand gets it back with FindExecLine,
 * so both sides share kActionGroup and kExecKey and have to change together. CommandFor builds the
 * text through ExecLineFor, which SystemEntryServes also uses to compare the package's file with
 * this program. Open or OpenExisting points the one WholeFile member at its folder, and reading,
 * writing and removing then work on that member.
 */
#include "desktop/file_managers/dolphin_service_menu.h"

#include <cstring>

#include "desktop/file_managers/file_manager_entries.h"
#include "desktop/file_managers/file_manager_entry.h"
#include "desktop/file_managers/folder_menu_setting.h"
#include "desktop/file_managers/system_entry.h"
#include "desktop/file_managers/terminal_launcher.h"
#include "platform/posix/xdg_folders.h"

namespace {

const char kActionGroup[] = "[Desktop Action sonaudit]";
const char kExecKey[] = "Exec=";

// The Exec line of the Sonaudit action in a service-menu file, if it has one.
bool FindExecLine(const std::string& file, std::string& execLine) {
  // Only a line equal to kActionGroup in full turns this on, and any other line starting with '['
  // turns it off, so an Exec key of another group is passed over.
  bool inAction = false;
  size_t start = 0;
  while (start < file.size()) {
    size_t end = file.find('\n', start);
    // A last line without a line break ends at the file's size; start then moves one past it and
    // the loop stops.
    if (end == std::string::npos) end = file.size();
    const std::string line = file.substr(start, end - start);
    if (!line.empty() && line[0] == '[') {
      inAction = line == kActionGroup;
    } else if (inAction && line.compare(0, sizeof kExecKey - 1, kExecKey) == 0) {
      // sizeof counts the closing zero byte, hence the - 1: five characters are cut, and "Exec=a
      // %F" gives "a %F". An empty value still counts as found.
      execLine = line.substr(sizeof kExecKey - 1);
      return true;
    }
    start = end + 1;
  }
  return false;
}

// The package's service menu. A user's file of the same name hides it.
const SystemEntry kSystemServiceMenu("kio/servicemenus", DolphinServiceMenu::kFileName, kActionGroup);

}  // namespace

DolphinServiceMenu::DolphinServiceMenu() : file(kFileName, 0755, kLongestFile) {}

bool DolphinServiceMenu::ReaderInstalled() const { return IsOnSearchPath("dolphin"); }

bool DolphinServiceMenu::Open() {
  // An empty base has to stop here, or the path would become /kio/servicemenus at the root of the
  // file system.
  const std::string dataFolder = EntriesBaseFolder(FileManagerEntry::Base::Data);
  return !dataFolder.empty() && file.Open(dataFolder + "/kio/servicemenus");
}

bool DolphinServiceMenu::OpenExisting() {
  const std::string dataFolder = EntriesBaseFolder(FileManagerEntry::Base::Data);
  return !dataFolder.empty() && file.OpenExisting(dataFolder + "/kio/servicemenus");
}

bool DolphinServiceMenu::ReadCommand(std::string* value) {
  std::string text;
  std::string execLine;
  if (!file.Read(&text) || !FindExecLine(text, execLine)) return false;
  *value = execLine;
  return true;
}

bool DolphinServiceMenu::WriteCommand(const char* text) {
  // A line break would end the Exec line and add lines of its own.
  if (text == nullptr || std::strpbrk(text, "\r\n") != nullptr) return false;
  // ReadCommand returns only the Exec text, so a change to another key goes unnoticed there, and
  // the next write replaces it.
  return file.Write(FileText(text));
}

void DolphinServiceMenu::Close() { file.Close(); }

bool DolphinServiceMenu::RemoveCommand() { return file.Remove(); }

bool DolphinServiceMenu::SystemEntryServes(const std::string& programPath) const {
  std::string path;
  std::string text;
  std::string installed;
  std::string own;
  // The Exec texts must match exactly: a package file that starts the same program with other
  // arguments doesn't count as serving it.
  return kSystemServiceMenu.Find(&path, &text) && FindExecLine(text, installed) &&
         ExecLineFor(programPath.c_str(), &own) && installed == own;
}

std::string DolphinServiceMenu::SystemEntryPath() const {
  std::string path;
  return kSystemServiceMenu.Find(&path) ? path : std::string();
}

std::string DolphinServiceMenu::HowToHideSystemEntry() const {
  // This is only advice to the user, so it takes UserDataFolder directly and can name the folder
  // even where EntriesBaseFolder would give an empty one.
  const std::string dataFolder = UserDataFolder();
  return "to hide it: an empty file of that name in " +
         (dataFolder.empty() ? std::string("your data folder") : dataFolder) + "/kio/servicemenus";
}

std::string DolphinServiceMenu::Placement() const { return "Dolphin: right-click a folder -> Sonaudit"; }

bool DolphinServiceMenu::CommandFor(const char* programPath, std::string* command) {
  return ExecLineFor(programPath, command);
}

std::string DolphinServiceMenu::RefusalReason() const { return FileManagerEntry::kNotPlainTextReason; }

std::vector<MenuEntry*> DolphinServiceMenu::OtherEntries() { return FileManagerEntries(); }

bool DolphinServiceMenu::MenuRefused() { return FolderMenuRefused(); }

bool DolphinServiceMenu::RecordMenuRefused(bool refused) { return RecordFolderMenuRefused(refused); }

std::string DolphinServiceMenu::SettingPlace() const { return FolderMenuSettingPath(); }

bool DolphinServiceMenu::ExecLineFor(const char* programPath, std::string* command) {
  std::string exec;
  if (programPath == nullptr || programPath[0] != '/' || !LauncherExecArguments(programPath, &exec)) return false;
  *command = exec + " %F";  // every item selected, to one run
  return true;
}

// execLine goes in unchanged, so it must already be quoted and free of line breaks. The name in
// Actions= has to match the one in kActionGroup.
std::string DolphinServiceMenu::FileText(const char* execLine) {
  // ServiceTypes for KDE Frameworks 5, which older Dolphins also read as
  // X-KDE-ServiceTypes; the MimeType alone for Frameworks 6. TopLevel puts
  // the entry in the menu itself rather than in its "Actions" submenu.
  return std::string(
             "[Desktop Entry]\n"
             "Type=Service\n"
             "Name=Sonaudit\n"
             "ServiceTypes=KonqPopupMenu/Plugin\n"
             "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
             "MimeType=inode/directory;\n"
             "Actions=sonaudit;\n"
             "X-KDE-Priority=TopLevel\n"
             "\n") +
         kActionGroup + "\n" +
         "Name=Sonaudit\n"
         "Icon=audio-x-generic\n" +
         kExecKey + execLine + "\n";
}

MenuStore& SystemMenuStore() {
  // Built on the first call and shared by every later one, including whether its file is open.
  static DolphinServiceMenu menu;
  return menu;
}
