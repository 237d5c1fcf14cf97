#pragma once
#include "desktop/file_managers/file_manager_entry.h"

// Nemo's action $XDG_DATA_HOME/nemo/actions/sonaudit.nemo_action, offered on
// one selected folder. Nemo reads its Exec as a string value, puts each URI
// selected in single quotes in place of %U, and splits the line as GLib
// splits a shell command line. URIs, not paths (%F): in the trash a folder
// has no path and Nemo would pass an empty one; the program refuses what is
// not on this computer (--from-menu).
class NemoActionEntry : public FileManagerEntry {
 public:
  static constexpr const char kFileName[] = "sonaudit.nemo_action";

  NemoActionEntry(const char* program, const char* name, const char* placement);

  // False for a path with a '%': Nemo versions differ in whether "%%"
  // stands for one '%', so no writing of it is safe in all of them.
  bool CommandFor(const char* programPath, std::string* command) override;
};
