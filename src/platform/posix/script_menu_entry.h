#pragma once
#include "platform/posix/file_manager_entry.h"

// A script in a file manager's scripts folder (Nautilus, Caja), which offers
// it under right-click -> Scripts with the selected files as its arguments,
// named relative to the folder shown, its working folder. The script checks
// each folder selected, each in a terminal of its own.
class ScriptMenuEntry : public FileManagerEntry {
 public:
  static constexpr const char kFileName[] = "Sonaudit";

  ScriptMenuEntry(Base base, const char* subfolder, const char* placement);

  // Any absolute path: in single quotes a shell takes every byte as it is.
  bool CommandFor(const char* programPath, std::string* command) override;
};
