#pragma once
#include <string>

#include "desktop/menu_store.h"
#include "platform/win32/registry_key.h"

// The folder menu's store on Windows: the default value of
// HKEY_CURRENT_USER\Software\Classes\Folder\shell\Sonaudit\command, which
// Explorer merges into its folder menu as "Sonaudit", and a message box.
class ExplorerFolderMenu : public MenuStore {
 public:
  ExplorerFolderMenu();

  Kind StoreKind() const override { return Kind::ExplorerExtension; }
  bool Open() override { return command.Open(); }
  bool ReadDefault(std::string* value) override { return command.ReadDefault(value); }
  bool FoundUnusableValue() const override { return command.FoundUnusableValue(); }
  bool WriteDefault(const char* text) override { return command.WriteDefault(text); }
  void Close() override { command.Close(); }

  void ShowNotice(const char* title, const char* text) override;
  bool ProgramPath(std::string* path) override;
  // ExplorerCommand of the path. A Windows path
  // cannot hold a '"'; but the shell expands "%2" and the like anywhere in
  // the command, so a path with a '%' is registered in its short (8.3) form,
  // and not at all when that has one too.
  bool CommandFor(const char* programPath, std::string* command) override;
  // A command of the form this store writes (IsExplorerCommand) is removed
  // with the menu entry's keys; anything else stays.
  bool RemoveStaleCommand(const std::string& stored) override;

 private:
  RegistryKey command;
  RegistryKey verb;  // the menu entry, the key above the command
};
