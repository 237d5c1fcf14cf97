#pragma once
#include <sys/types.h>

#include <string>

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

  // subfolder is below the base folder; mode the file's permissions.
  FileManagerEntry(Base base, const char* subfolder, const char* fileName, mode_t mode, const char* placement);

  bool Open() override;
  bool ReadDefault(std::string* value) override;
  bool WriteDefault(const char* text) override;
  void Close() override;
  std::string Placement() const override { return placement; }

  // The entry's folder, once open.
  const std::string& FolderPath() const { return file.FolderPath(); }

 protected:
  FileManagerEntry(Base base, const char* subfolder, const char* fileName, mode_t mode, size_t longestFile,
                   const char* placement);
  WholeFile file;

 private:
  Base base;
  const char* subfolder;
  const char* placement;
};

// The user's data or settings folder, where every file manager's entry goes;
// empty when there is none, or when the home is not the effective user's
// own: an entry that root wrote into a user's home (sudo -E) would be one
// the user could not remove.
std::string EntriesBaseFolder(FileManagerEntry::Base base);
