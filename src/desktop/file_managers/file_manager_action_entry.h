#pragma once
#include "desktop/file_managers/file_manager_entry.h"

// A file-manager action, $XDG_DATA_HOME/file-manager/actions/sonaudit.desktop,
// which PCManFM-Qt (LXQt) offers on folders. Its Exec follows the Desktop
// Entry rules, %U being the URIs of every folder selected, all given to one
// run: in the trash a path (%f) would be a trash:/// URI all the same, which
// must not be taken for a relative path. The program refuses what is not on
// this computer (--from-menu).
class FileManagerActionEntry : public FileManagerEntry {
 public:
  static constexpr const char kFileName[] = "sonaudit.desktop";
  // The line every action of ours holds, the package's too.
  static const char kOwnLine[];
  // What --remove-menu says of the package's action: file managers that
  // read it (PCManFM-Qt, Caja's actions) let no user's file hide it.
  static const char kSystemEntryStays[];

  FileManagerActionEntry(const char* program, const char* name, const char* placement);

  bool CommandFor(const char* programPath, std::string* command) override;
};
