#pragma once
#include "desktop/file_managers/file_manager_entry.h"

// Nemo's action $XDG_DATA_HOME/nemo/actions/sonaudit.nemo_action, offered on
// one selected folder. Nemo reads its Exec as a string value, puts each path
// selected in single quotes in place of %F, and splits the line as GLib
// splits a shell command line.
class NemoActionEntry : public FileManagerEntry {
 public:
  static constexpr const char kFileName[] = "sonaudit.nemo_action";

  explicit NemoActionEntry(const char* placement);

  // False for a path with a '%': Nemo versions differ in whether "%%"
  // stands for one '%', so no writing of it is safe in all of them.
  bool CommandFor(const char* programPath, std::string* command) override;
};
