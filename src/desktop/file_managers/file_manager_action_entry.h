#pragma once
#include "desktop/file_managers/file_manager_entry.h"

// A file-manager action, $XDG_DATA_HOME/file-manager/actions/sonaudit.desktop,
// which PCManFM-Qt (LXQt) offers on folders. Its Exec follows the Desktop
// Entry rules, %F being every folder selected, all given to one run.
class FileManagerActionEntry : public FileManagerEntry {
 public:
  static constexpr const char kFileName[] = "sonaudit.desktop";

  explicit FileManagerActionEntry(const char* placement);

  bool CommandFor(const char* programPath, std::string* command) override;
};
