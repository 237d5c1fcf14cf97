#pragma once
#include <string>
#include <vector>

#include "desktop/menu_entry.h"

// Where the desktop keeps the folder context-menu command that runs this
// program, and how the desktop is told when it changes. On Windows the
// default value of the per-user key
// HKEY_CURRENT_USER\Software\Classes\Folder\shell\Sonaudit\command and a
// message box (ExplorerFolderMenu); on Linux Dolphin's service-menu file,
// the entries of the other installed file managers, and standard error
// (DolphinServiceMenu). A fake for the tests.
//
// The store is opened once at start, read, written only when the command has
// changed, and closed; it lives until the end of the run, and its destructor
// closes it if closing failed before.
class MenuStore : public MenuEntry {
 public:
  // What the user knows the place as, for the words of the notice.
  enum class Kind {
    ExplorerExtension,  // Windows Explorer's folder menu
    FileManagerMenu,    // the folder menus of Linux file managers
  };

  virtual Kind StoreKind() const = 0;

  // Tells the user, and waits for them where the desktop does (a modal box).
  virtual void ShowNotice(const char* title, const char* text) = 0;

  // The full path of the program's own file, whole. False when it cannot be
  // had whole.
  virtual bool ProgramPath(std::string* path) = 0;

  // The entries beside this store's own that carry the same command (on
  // Linux, those of the other installed file managers). Each is kept like
  // the store's own entry, and one notice names every one that changed.
  virtual std::vector<MenuEntry*> OtherEntries() { return {}; }
};

// The store of the platform the program was built for. It lives until the
// process ends.
MenuStore& SystemMenuStore();
