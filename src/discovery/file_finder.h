#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/folder_listing.h"
#include "support/shared_string.h"

class FileSystem;

// A file on the list: its path (owned by the finder), and the creation time
// and size the listing reported. Copied freely; copies share the path.
struct FoundFile {
  const char* path = nullptr;
  uint64_t creationTime = 0;
  int64_t size = 0;
};

// How the files of one folder are ordered among themselves.
enum class SortOrder {
  Unsorted = 0,    // as the listing yields them
  ByPath = 1,      // path, ignoring the case of A-Z
  ByExtension = 2, // text after the last ".", then path, both ignoring case
  ByCreationTime = 3,
  BySize = 4,
};

// The ordered list of files a run checks. A search descends into every
// subfolder first, in listing order, and then appends the folder's own
// matching files sorted among themselves: every file of a subfolder comes
// before the files of the folder above it.
class FileFinder {
 public:
  explicit FileFinder(FileSystem& fileSystem);
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;
  virtual ~FileFinder();

  // Asked for every file whose name matched the mask, before it is appended.
  virtual bool AcceptFile(const FolderEntry& entry, const char* folderText);

  // Appends the matching files at and below folder (no trailing separator;
  // a drive as "C:", the Linux root as the empty text). False when folder
  // cannot be listed. System folders and a link back to a folder that is
  // being searched are not entered.
  bool Search(SortOrder order, bool uppercase, const char* folder, const char* mask);

  // Appends one path as it is.
  void AddFile(const char* path);

  int Count() const { return static_cast<int>(entries_.size()); }
  // The path of entry index, or nullptr when there is none.
  const char* PathAt(int index) const;

 private:
  bool SearchFolder(SortOrder order, bool uppercase, const char* folder, const char* mask);
  const char* StorePath(const char* folder, const char* name, bool uppercase);

  FileSystem& fileSystem_;
  std::vector<FoundFile> entries_;
  std::vector<std::unique_ptr<char[]>> paths_;  // the texts entries_ point to
  SharedString lastFolder_;
  SharedString lastMask_;
  std::vector<FolderIdentity> descent_;  // the folders now being searched
};
