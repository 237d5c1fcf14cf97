/*
 * Does the file handling that the entries of single file managers share, driven by the Kind each
 * one passes in; CommandFor is left to them.
 */
#include "desktop/file_managers/file_manager_entry.h"

#include "platform/posix/xdg_folders.h"

const char FileManagerEntry::kNotPlainTextReason[] =
    "its entry can't hold the program's path (not UTF-8, or with a control character)";

// In these initialisers kind is the parameter: file is declared before the member of that name, so
// it is built first. The copy keeps only pointers, so the strings must outlive the entry.
FileManagerEntry::FileManagerEntry(const Kind& kind, size_t longestFile)
    : file(kind.fileName, kind.mode, longestFile), kind(kind) {}

std::string EntriesBaseFolder(FileManagerEntry::Base base) {
  if (!IsUsersOwnHome()) return std::string();
  return base == FileManagerEntry::Base::Data ? UserDataFolder() : UserConfigFolder();
}

bool FileManagerEntry::ReaderInstalled() const { return IsOnSearchPath(kind.program); }

std::string FileManagerEntry::FolderOfEntry() const {
  const std::string base = EntriesBaseFolder(kind.base);
  // An empty base stays empty, which Open and OpenExisting take as failure instead of using a path
  // from the root.
  return base.empty() ? base : base + "/" + kind.subfolder;
}

bool FileManagerEntry::Open() {
  const std::string folder = FolderOfEntry();
  return !folder.empty() && file.Open(folder);
}

bool FileManagerEntry::OpenExisting() {
  const std::string folder = FolderOfEntry();
  return !folder.empty() && file.OpenExisting(folder);
}

bool FileManagerEntry::ReadCommand(std::string* value) { return file.Read(value); }

bool FileManagerEntry::WriteCommand(const char* text) { return text != nullptr && file.Write(text); }

void FileManagerEntry::Close() { file.Close(); }

bool FileManagerEntry::IsOwnCommand(const std::string& stored) const {
  // Looks for the marker anywhere in the text, so an older command of ours with other contents
  // still counts.
  return stored.find(kind.ownLine) != std::string::npos;
}

bool FileManagerEntry::RemoveCommand() { return file.Remove(); }

bool FileManagerEntry::SystemEntryServes(const std::string& programPath) const {
  (void)programPath;
  std::string path;
  return systemEntry != nullptr && systemEntry->Find(&path);
}

std::string FileManagerEntry::SystemEntryPath() const {
  std::string path;
  return systemEntry != nullptr && systemEntry->Find(&path) ? path : std::string();
}
