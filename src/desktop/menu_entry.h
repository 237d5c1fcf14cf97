#pragma once
#include <string>


// One place that keeps the folder-menu command: a registry value on Windows;
// on Linux one file manager's menu file. Opened, read, written only when the
// command has changed, and closed, once at every start.
class MenuEntry {
 public:
  virtual ~MenuEntry() = default;

  // Opens (creating when missing) the place of the command, for reading and
  // writing. True at once when already open; false when it cannot be made
  // or opened, for instance for want of rights.
  virtual bool Open() = 0;

  // The stored command. False, leaving value untouched, when the entry is not
  // open or holds no usable command: none at all, one of another kind, or one
  // too long to be ours.
  virtual bool ReadDefault(std::string* value) = 0;

  // Whether the last ReadDefault met a value that is there but is no usable
  // command (of another type, too long): writing over it is an update, not
  // a creation.
  virtual bool FoundUnusableValue() const { return false; }

  // Stores the command. True when it was stored: only then is the user told.
  virtual bool WriteDefault(const char* text) = 0;

  // Closes the entry; when that fails it stays open and the destructor tries
  // again.
  virtual void Close() = 0;

  // The command that runs the program at programPath on the folder clicked,
  // in this entry's syntax. False when the path cannot be written into such a
  // command without changing what it runs: then nothing is registered here.
  virtual bool CommandFor(const char* programPath, std::string* command) = 0;

  // When CommandFor refused this program's path: removes the stored command
  // (stored, as ReadDefault gave it) if it is one this entry writes, for
  // another copy of the program, so that the menu does not go on running a
  // copy the user has left. Someone else's command stays. True when one was
  // removed.
  virtual bool RemoveStaleCommand(const std::string& stored) {
    (void)stored;
    return false;
  }

  // Where the user finds the entry, in the words of its desktop ("Files
  // (Nautilus): right-click a folder -> Scripts -> Sonaudit"), for a notice
  // that names several entries. Empty where there is only one.
  virtual std::string Placement() const { return std::string(); }
};
