#include "desktop/explorer_folder_menu_win32.h"

#include "platform/desktop_notice.h"
#include "platform/program_file.h"
#include "platform/win32/short_path.h"

namespace {

const char kPlaceholder[] = " \"%1\"";

}  // namespace

// Per user: the shell merges these classes into HKEY_CLASSES_ROOT, and a
// program without administrator rights may write them. A write below
// HKEY_CLASSES_ROOT itself lands in the machine's half and is refused to such
// a program, which since Vista is almost every program.
ExplorerFolderMenu::ExplorerFolderMenu()
    : command("Software\\Classes\\Folder\\shell\\Sonaudit\\command"), verb("Software\\Classes\\Folder\\shell\\Sonaudit") {}

void ExplorerFolderMenu::ShowNotice(const char* title, const char* text) { ShowDesktopNotice(title, text); }

bool ExplorerFolderMenu::ProgramPath(std::string* path) { return OwnProgramPath(path); }

bool ExplorerFolderMenu::CommandFor(const char* programPath, std::string* text) {
  // From "...\dl%201.1\sonaudit.exe" the shell would put its second
  // argument in place of "%2" and run nothing.
  std::string path = programPath;
  if (path.find('%') != std::string::npos && (!ShortPathOf(programPath, &path) || path.find('%') != std::string::npos))
    return false;
  *text = "\"" + path + "\"" + kPlaceholder;
  return true;
}

bool ExplorerFolderMenu::IsProgramCommand(const std::string& stored) {
  const size_t placeholder = stored.size() - (sizeof kPlaceholder - 1);
  return stored.size() > 2 + (sizeof kPlaceholder - 1) && stored[0] == '"' &&
         stored.compare(placeholder, std::string::npos, kPlaceholder) == 0 && stored.find('"', 1) == placeholder - 1;
}

bool ExplorerFolderMenu::RemoveStaleCommand(const std::string& stored) {
  if (!IsProgramCommand(stored) || !command.Remove()) return false;
  // The entry without its command would stand in the menu and run nothing.
  verb.Remove();
  return true;
}

MenuStore& SystemMenuStore() {
  static ExplorerFolderMenu menu;
  return menu;
}
