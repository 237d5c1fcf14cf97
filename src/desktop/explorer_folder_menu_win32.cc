#include "desktop/explorer_folder_menu_win32.h"

#include "desktop/explorer_command.h"
#include "platform/desktop_notice.h"
#include "platform/program_file.h"
#include "platform/win32/short_path.h"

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
  *text = ExplorerCommand(path);
  return true;
}

bool ExplorerFolderMenu::RemoveStaleCommand(const std::string& stored) {
  if (!IsExplorerCommand(stored) || !command.Remove()) return false;
  // The entry without its command would stand in the menu and run nothing.
  verb.Remove();
  return true;
}

MenuStore& SystemMenuStore() {
  static ExplorerFolderMenu menu;
  return menu;
}
