#pragma once
#include <string>

#include "desktop/menu_store.h"
#include "platform/win32/registry_key.h"

// The folder menu's store on Windows: the default value of
// HKEY_CURRENT_USER\Software\Classes\Folder\shell\Sonaudit\command, which
// Explorer merges into its folder menu as "Sonaudit", and a message box. The
// user's wish for no menu is the value "off" of
// HKEY_CURRENT_USER\Software\Sonaudit\FolderMenu.
class ExplorerFolderMenu : public MenuStore {
 public:
  ExplorerFolderMenu();

  Kind StoreKind() const override { return Kind::ExplorerExtension; }
  bool Open() override { return command.Open(); }
  bool OpenExisting() override { return command.OpenExisting(); }
  bool ReadCommand(std::string* value) override { return command.ReadDefault(value); }
  bool FoundUnusableValue() const override { return command.FoundUnusableValue(); }
  // The program's path as Windows compares paths, ignoring letter case: a
  // start as "C:\TOOLS\sonaudit.exe" runs the file "C:\Tools\sonaudit.exe"
  // that the menu runs, and rewriting the command would only show the box.
  bool SameCommand(const std::string& stored, const std::string& command) const override;
  bool WriteCommand(const char* text) override { return command.WriteDefault(text); }
  void Close() override { command.Close(); }
  std::string Name() const override { return "Explorer"; }

  // ExplorerCommand of the path. A Windows path
  // cannot hold a '"'; but the shell expands "%2" and the like anywhere in
  // the command, so a path with a '%' is registered in its short (8.3) form,
  // and not at all when that has one too.
  bool CommandFor(const char* programPath, std::string* command) override;
  std::string RefusalReason() const override;
  // A command of the form this store writes (IsExplorerCommand).
  bool IsOwnCommand(const std::string& stored) const override;
  // The command goes with the menu entry's keys.
  bool RemoveCommand() override;

  bool MenuRefused() override;
  bool RecordMenuRefused(bool refused) override;
  std::string SettingPlace() const override;

 private:
  RegistryKey command;
  RegistryKey verb;  // the menu entry, the key above the command
};
