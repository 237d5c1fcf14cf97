#pragma once
#include <string>
#include <vector>

#include "desktop/menu_entry.h"

// Where the desktop keeps the folder context-menu command that runs this
// program, and how the desktop is told when it changes. On Windows the
// default value of the per-user key
// HKEY_CURRENT_USER\Software\Classes\Folder\shell\Sonaudit\command and a
// message box (ExplorerFolderMenu); on Linux Dolphin's service-menu file,
// the entries of the other file managers, and standard error
// (DolphinServiceMenu). A fake for the tests.
//
// The store is opened, read, written only when the command has changed, and
// closed; it lives until the end of the run, and its destructor closes it if
// closing failed before.
class MenuStore : public MenuEntry {
 public:
  // What the user knows the place as, for the words of the notice.
  enum class Kind {
    ExplorerExtension,  // Windows Explorer's folder menu
    FileManagerMenu,    // the folder menus of Linux file managers
  };

  virtual Kind StoreKind() const = 0;

  // Tells the user, and waits for them where the desktop does (a modal box).
  virtual void ShowNotice(const char* title, const char* text);

  // The full path of the program's own file, whole. False when it cannot be
  // had whole.
  virtual bool ProgramPath(std::string* path);

  // The entries beside this store's own that carry the same command (on
  // Linux, those of the other file managers, installed or not). Each is
  // kept like the store's own entry, and one notice names every one that
  // changed.
  virtual std::vector<MenuEntry*> OtherEntries() { return {}; }

  // The user's wish that no start write the folder menu (`--remove-menu`),
  // kept in the user's own settings until `--add-menu` clears it.
  virtual bool MenuRefused() = 0;
  // Records the wish (refused) or clears it; false when that failed.
  virtual bool RecordMenuRefused(bool refused) = 0;
  // Where the wish is kept, for the words that say it could not be.
  virtual std::string SettingPlace() const = 0;
};

// The store of the platform the program was built for. It lives until the
// process ends.
MenuStore& SystemMenuStore();
