#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "desktop/menu_store.h"
#include "platform/posix/whole_file.h"

// The folder menu's store on Linux: a KDE service menu,
// $XDG_DATA_HOME/kio/servicemenus/sonaudit.desktop ($HOME/.local/share when
// XDG_DATA_HOME is unset), which file managers that read service menus
// (Dolphin) offer on folders as "Sonaudit", and beside it the entries of the
// other file managers. The stored command is the Exec line of its action.
// Notices go to standard error; the user's wish for no menu is a file of the
// user's settings (see FolderMenuRefused).
class DolphinServiceMenu : public MenuStore {
 public:
  static constexpr const char kFileName[] = "sonaudit.desktop";
  // A service-menu file larger than this is not ours.
  static constexpr size_t kLongestFile = 65536;

  DolphinServiceMenu();

  bool IsOpen() const { return file.IsOpen(); }

  Kind StoreKind() const override { return Kind::FileManagerMenu; }
  // The service-menu folder, once open.
  const std::string& FolderPath() const { return file.FolderPath(); }

  // Dolphin is on the PATH.
  bool ReaderInstalled() const override;
  // Creates the folders down to kio/servicemenus where missing; false when
  // that folder cannot be had or written, or the home is not the user's own
  // (see EntriesBaseFolder).
  bool Open() override;
  bool OpenExisting() override;
  // The Exec line of the Sonaudit action, when the file is a regular file
  // (never a link) with its run bit, without which the menu is not offered.
  bool ReadCommand(std::string* value) override;
  // Writes the whole file anew with this Exec line (see WholeFile). The run
  // bit is what makes Dolphin trust a service menu in the user's own folder.
  bool WriteCommand(const char* text) override;
  void Close() override;
  // A service-menu file of our name with our action is ours.
  bool IsOwnCommand(const std::string& stored) const override { return !stored.empty(); }
  // The file goes.
  bool RemoveCommand() override;
  // Only while the package's service menu runs this very program: for
  // another copy the user's file is written, and hides the package's.
  bool SystemEntryServes(const std::string& programPath) const override;
  std::string SystemEntryPath() const override;
  std::string HowToHideSystemEntry() const override;
  std::string Name() const override { return "Dolphin"; }
  std::string Placement() const override;

  // See ExecLineFor.
  bool CommandFor(const char* programPath, std::string* command) override;
  std::string RefusalReason() const override;
  // The entries of the other file managers (which open nothing when the
  // home is not the user's own).
  std::vector<MenuEntry*> OtherEntries() override;

  bool MenuRefused() override;
  bool RecordMenuRefused(bool refused) override;
  std::string SettingPlace() const override;

  // The Exec line that runs programPath on the folders selected, in one run
  // in a terminal: the terminal launcher the other file managers' entries
  // use, with %F. It
  // opens the terminal itself, so the entry does not depend on whether, or
  // from which group, a Dolphin reads a Terminal key (KDE Frameworks 5 reads
  // it from the file's [Desktop Entry], never from the action). False for a
  // path that an Exec line cannot carry: not absolute, not UTF-8, or holding
  // a control character such as a line break.
  static bool ExecLineFor(const char* programPath, std::string* command);
  // The whole file around an Exec line.
  static std::string FileText(const char* execLine);

 private:
  WholeFile file;
};
