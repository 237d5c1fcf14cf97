#pragma once
#include <sys/types.h>

#include <string>

#include "desktop/file_managers/system_entry.h"
#include "desktop/menu_entry.h"
#include "platform/posix/whole_file.h"

// A file manager's folder-menu entry that is a file of its own, below the
// user's data or settings folder. Its stored command is the whole file: the
// file is written only when its text would change. Each file manager's format
// is a class that says what the text is for a program path.
class FileManagerEntry : public MenuEntry {
 public:
  enum class Base { Data, Config };  // $XDG_DATA_HOME or $XDG_CONFIG_HOME
  static constexpr size_t kLongestFile = 65536;
  // Why a path is refused by a file that holds it by the Desktop Entry
  // rules or as XML.
  static const char kNotPlainTextReason[];

  // The file manager's program (found on the PATH when it is installed) and
  // its name as its desktop shows it; the entry's folder below the base
  // folder, its file name and permissions; where the user finds the entry;
  // and a line that every text this program writes there holds (any
  // version's), which tells this program's file from someone else's.
  struct Kind {
    const char* program;
    const char* name;
    Base base;
    const char* subfolder;
    const char* fileName;
    mode_t mode;
    const char* placement;
    const char* ownLine;
  };

  FileManagerEntry(const Kind& kind, size_t longestFile = kLongestFile);

  bool ReaderInstalled() const override;
  bool Open() override;
  bool OpenExisting() override;
  bool ReadCommand(std::string* value) override;
  bool WriteCommand(const char* text) override;
  void Close() override;
  bool IsOwnCommand(const std::string& stored) const override;
  // The file goes.
  bool RemoveCommand() override;
  std::string RefusalReason() const override { return refusal; }
  std::string Name() const override { return kind.name; }
  std::string Placement() const override { return kind.placement; }

  // The entry installed for every user that the file manager reads beside
  // this one, where a user's copy cannot take its place (it would show
  // beside it, or be hidden by it), and how a user hides it; both live as
  // long as this entry.
  void ServedBy(const SystemEntry* entry, const char* howToHide) {
    systemEntry = entry;
    hideText = howToHide;
  }
  // Whenever such an entry of ours is installed, whichever program it runs.
  bool SystemEntryServes(const std::string& programPath) const override;
  std::string SystemEntryPath() const override;
  std::string HowToHideSystemEntry() const override { return hideText != nullptr ? hideText : ""; }

  // The entry's folder, once open.
  const std::string& FolderPath() const { return file.FolderPath(); }

 protected:
  // Set by CommandFor when it refuses.
  void Refuse(const char* reason) { refusal = reason; }
  WholeFile file;

 private:
  std::string FolderOfEntry() const;

  Kind kind;
  std::string refusal = kNotPlainTextReason;
  const SystemEntry* systemEntry = nullptr;
  const char* hideText = nullptr;
};

// The user's data or settings folder, where every file manager's entry goes;
// empty when there is none, or when the home is not the effective user's
// own: an entry that root wrote into a user's home (sudo -E) would be one
// the user could not remove.
std::string EntriesBaseFolder(FileManagerEntry::Base base);
