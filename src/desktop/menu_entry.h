#pragma once
#include <string>

// One place that keeps the folder-menu command: a registry value on Windows;
// on Linux one file manager's menu file. Opened, read, written only when the
// command has changed, and closed, in a run a person started.
class MenuEntry {
 public:
  virtual ~MenuEntry() = default;

  // Whether the file manager that reads this entry is installed. An entry is
  // written only then; this program's own is removed whether or not.
  virtual bool ReaderInstalled() const { return true; }

  // Opens (creating when missing) the place of the command, for reading and
  // writing. True at once when already open; false when it cannot be made
  // or opened, for instance for want of rights.
  virtual bool Open() = 0;

  // Opens the place only where it is there already, for a removal, which
  // creates nothing.
  virtual bool OpenExisting() { return Open(); }

  // The stored command. False, leaving value untouched, when the entry is not
  // open or holds no usable command: none at all, one of another kind, or one
  // too long to be ours.
  virtual bool ReadCommand(std::string* value) = 0;

  // Whether the last ReadCommand met a value that is there but is no usable
  // command (of another type, too long): writing over it is an update, not
  // a creation.
  virtual bool FoundUnusableValue() const { return false; }

  // Whether a stored command is the command this entry would write, so that
  // nothing is written and nobody told: byte for byte, unless the place
  // compares paths as a file system that ignores letter case does.
  virtual bool SameCommand(const std::string& stored, const std::string& command) const { return stored == command; }

  // Stores the command. True when it was stored: only then is the user told.
  virtual bool WriteCommand(const char* text) = 0;

  // Closes the entry; when that fails it stays open and the destructor tries
  // again.
  virtual void Close() = 0;

  // The command that runs the program at programPath on the folder clicked,
  // in this entry's syntax. False when the path cannot be written into such a
  // command without changing what it runs (or the place cannot take a
  // command at all): then nothing is registered here, and RefusalReason says
  // why.
  virtual bool CommandFor(const char* programPath, std::string* command) = 0;

  // Why the last CommandFor refused, in the words of the notice that lists
  // the entries not written.
  virtual std::string RefusalReason() const { return "the program's path can't be written into it"; }

  // Whether a stored command (as ReadCommand gave it) is one this program
  // writes, for this copy or another: only such a command is ever removed.
  // Someone else's stays.
  virtual bool IsOwnCommand(const std::string& stored) const {
    (void)stored;
    return false;
  }

  // Removes the stored command with what holds it (the menu item, the
  // file), so that the menu offers nothing that runs nothing. True when it
  // is gone.
  virtual bool RemoveCommand() { return false; }

  // Whether an entry installed for every user (by the package) serves this
  // file manager for the program at programPath. A user's own entry is then
  // not written, and one of ours is removed: beside the system entry it
  // would show the menu item twice, or hide the system entry and run an
  // older command.
  virtual bool SystemEntryServes(const std::string& programPath) const {
    (void)programPath;
    return false;
  }

  // Where the entry installed for every user lies (empty when there is
  // none), and in the file manager's words how one user hides it.
  virtual std::string SystemEntryPath() const { return std::string(); }
  virtual std::string HowToHideSystemEntry() const { return std::string(); }

  // The file manager's name as its desktop shows it ("Files (Nautilus)"),
  // and where the user finds the entry in its words ("Files (Nautilus):
  // right-click a folder -> Scripts -> Sonaudit"), for a notice that names
  // several entries. Empty where there is only one.
  virtual std::string Name() const { return std::string(); }
  virtual std::string Placement() const { return std::string(); }
};
