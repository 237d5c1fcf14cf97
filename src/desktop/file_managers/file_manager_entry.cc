#include "desktop/file_managers/file_manager_entry.h"

#include "platform/posix/xdg_folders.h"

FileManagerEntry::FileManagerEntry(Base base, const char* subfolder, const char* fileName, mode_t mode,
                                   const char* placement)
    : FileManagerEntry(base, subfolder, fileName, mode, kLongestFile, placement) {}

FileManagerEntry::FileManagerEntry(Base base, const char* subfolder, const char* fileName, mode_t mode,
                                   size_t longestFile, const char* placement)
    : file(fileName, mode, longestFile), base(base), subfolder(subfolder), placement(placement) {}

std::string EntriesBaseFolder(FileManagerEntry::Base base) {
  if (!IsUsersOwnHome()) return std::string();
  return base == FileManagerEntry::Base::Data ? UserDataFolder() : UserConfigFolder();
}

bool FileManagerEntry::Open() {
  const std::string folder = EntriesBaseFolder(base);
  return !folder.empty() && file.Open(folder + "/" + subfolder);
}

bool FileManagerEntry::ReadDefault(std::string* value) { return file.Read(value); }

bool FileManagerEntry::WriteDefault(const char* text) { return text != nullptr && file.Write(text); }

void FileManagerEntry::Close() { file.Close(); }
