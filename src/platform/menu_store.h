#pragma once
#include <string>


// Where the desktop keeps the folder context-menu command that runs this
// program, and how the desktop is told when it changes. On Windows the
// default value of the per-user key
// HKEY_CURRENT_USER\Software\Classes\Folder\shell\Sonaudit\command and a
// message box (RegistryKey); on Linux a KDE service-menu file and standard
// error (ServiceMenu). A fake for the tests.
//
// The store is opened once at start, read, written only when the command has
// changed, and closed; it lives until the end of the run, and its destructor
// closes it if closing failed before.
class MenuStore {
 public:
  // What the user knows the place as, for the words of the notice.
  enum class Kind {
    ExplorerExtension,  // Windows Explorer's folder menu
    FileManagerMenu,    // the folder menu of file managers that read service menus
  };

  virtual ~MenuStore() = default;

  virtual Kind StoreKind() const = 0;

  // Opens (creating when missing) the place of the command, for reading and
  // writing. True at once when already open; false when it cannot be made
  // or opened, for instance for want of rights.
  virtual bool Open() = 0;

  // The stored command. False, leaving value untouched, when the store is not
  // open or holds no usable command: none at all, one of another kind, or one
  // too long to be ours.
  virtual bool ReadDefault(std::string* value) = 0;

  // Whether the last ReadDefault met a value that is there but is no usable
  // command (of another type, too long): writing over it is an update, not
  // a creation.
  virtual bool FoundUnusableValue() const { return false; }

  // Stores the command. True when it was stored: only then is the user told.
  virtual bool WriteDefault(const char* text) = 0;

  // Closes the store; when that fails it stays open and the destructor tries
  // again.
  virtual void Close() = 0;

  // Tells the user, and waits for them where the desktop does (a modal box).
  virtual void ShowNotice(const char* title, const char* text) = 0;

  // The full path of the program's own file, whole. False when it cannot be
  // had whole.
  virtual bool ProgramPath(std::string* path) = 0;

  // The command that runs the program at programPath on the folder clicked,
  // in this store's syntax. False when the path cannot be written into such a
  // command without changing what it runs: then nothing is registered.
  virtual bool CommandFor(const char* programPath, std::string* command) = 0;
};

// The store of the platform the program was built for. It lives until the
// process ends.
MenuStore& SystemMenuStore();
